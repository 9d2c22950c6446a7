#pragma once
// The "Averaging" page: the short- and long-term averaging intervals and
// the profile ping normalization reference layer. Only time averaging is
// offered: the spatial button and the distance edits stay hidden, and the
// method is read through the radio index that counts them.

#include "options/OptionPages.h"
#include "options/pages/KvPropPg.h"

class CAveragePage : public CKvPropPg {
public:
    explicit CAveragePage(CAveragePP& average);

    void DisableControls() override;
    BOOL OnSetActive() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableIntervals();
    void EnableBins();

    CAveragePP& m_average;
};
