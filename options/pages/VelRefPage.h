#pragma once
// The "Reference" page of the "Display Options" sheet: the ship velocity
// subtracted from the displayed current profiles, the water layer it can
// be taken from, and the units of displayed velocities and depths. Leaving
// the page tells the document's views what changed; a change that erases
// the ship-track plots is asked first.

#include "options/OptionPages.h"
#include "options/pages/KvPropPg.h"

class IOptionOwner;

class CVelRefPage : public CKvPropPg {
public:
    // `document` (may be null) owns the views the page updates.
    CVelRefPage(CVelRefPP& ref, IOptionOwner* document);

    void DisableControls() override;
    BOOL OnKillActive() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableLayerBins();

    CVelRefPP& m_ref;
    IOptionOwner* m_pDocument;
};
