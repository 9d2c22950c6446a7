#pragma once
// The "Transform" page: where heading, pitch and roll come from (the
// ADCP's own sensors, an NMEA sentence on one of the NMEA inputs, fixed
// values), backup sources for both, the heading errors EV of the two
// heading sensors, the ADCP alignment corrections EA, EJ and EI, and the
// folder of the custom NMEA sentence file. Source and port boxes store a
// new choice at once; the other controls are exchanged when the page is
// left or the sheet closes with OK.

#include "options/OptionPages.h"
#include "options/pages/KvPropPg.h"

#include <span>

class CXformPage : public CKvPropPg {
public:
    explicit CXformPage(CXformPP& xform);

    // An entry of a source box and the code it stands for.
    struct SourceEntry {
        const char* text;
        int code;
    };
    // The entries of the heading and of the tilt source boxes, in box order.
    static std::span<const SourceEntry> HeadingSources();
    static std::span<const SourceEntry> TiltSources();

    bool ValidatePage() override { return m_xform.ValidatePage(); }
    BOOL OnSetActive() override;
    void DisableControls() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // A source box, its port box and the options they show.
    struct Source {
        int sourceId;
        int portId;
        int CXformPP::*code;
        int CXformPP::*port;
        bool heading;
    };
    static const Source kSources[4];

    // The code of the entry a source box shows.
    int ShownCode(const Source& source) const;
    void ApplyRules();
    void ApplyHeadingRules();
    void ApplyTiltRules();
    void ApplyAlignmentRule();
    void OnSourceBox(const Source& source);
    void OnPortBox(int index);
    void OnBrowse();

    CXformPP& m_xform;
    // By the order of kSources.
    CComboBox m_sourceBoxes[4];
    CComboBox m_portBoxes[4];
};
