#pragma once
// The "Data Screening" page: the thresholds with which the bottom track,
// the water-mass reference layer and both profile sets are screened, each
// test switched on by its own check box.

#include "options/OptionPages.h"
#include "options/pages/KvPropPg.h"

#include <span>

class CScreenPage : public CKvPropPg {
public:
    // One test of one group: its check box and the edit of its threshold,
    // the options they show and the threshold's range. The percent-good
    // thresholds are held in 8 bits (byteValue), the others in `value`.
    struct Test {
        int checkId;
        int editId;
        BOOL CScreenPP::*enable;
        int CScreenPP::*value;
        BYTE CScreenPP::*byteValue;
        int low;
        int high;
    };
    // Every test of the grid, group by group.
    static std::span<const Test> Tests();

    explicit CScreenPage(CScreenPP& screen);

    void DisableControls() override;
    BOOL OnSetActive() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableThreshold(const Test& test);
    void EnableThresholds();

    CScreenPP& m_screen;
};
