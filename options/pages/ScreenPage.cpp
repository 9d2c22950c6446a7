/*
 * Drives a grid of screening tests from one table, kTests, whose rows tie a check box and an edit
 * to an enable flag and a threshold in CScreenPP. The constructor, the data exchange, the enabling
 * and the disabling all loop over that table, so they cannot disagree about which tests exist.
 * Values move through pointers to members, straight into the caller's options. A click updates a
 * single row, while opening or activating the page updates the whole grid.
 */
#include "options/pages/ScreenPage.h"

#include "options/pages/PageIds.h"
#include "platform/ui/DataExchange.h"

namespace {

using Test = CScreenPage::Test;
using P = CScreenPP;

constexpr int kCounts = 255;     // amplitude, correlation, fish
constexpr int kVelocity = 5000;  // mm/s, either sign
constexpr int kBtFish = 100;     // the bottom track's fish threshold
constexpr int kPercent = 100;
constexpr int kStdDevs = 10;

// The three helpers set exactly one of the two threshold pointers and leave the other null;
// DoDataExchange relies on that to choose between the int and the 8-bit path.
Test Counts(int check, int edit, BOOL P::*enable, int P::*value, int high = kCounts)
{
    return {check, edit, enable, value, nullptr, 0, high};
}
// The range is symmetric and inclusive: -5000 and 5000 pass, 5001 is refused.
Test Velocity(int check, int edit, BOOL P::*enable, int P::*value)
{
    return {check, edit, enable, value, nullptr, -kVelocity, kVelocity};
}
Test Percent(int check, int edit, BOOL P::*enable, BYTE P::*value)
{
    return {check, edit, enable, nullptr, value, 0, kPercent};
}

// A new test needs one more row here and no other change in this code, but its two numeric ids
// must match the controls in the dialog layout.
const Test kTests[] = {
    Counts(1012, 1014, &P::BTAmpScreenEnable, &P::BTAmplitudeThreshold),
    Counts(1013, 1015, &P::BTCorScreenEnable, &P::BTCorrelationThreshold),
    Velocity(1016, 1017, &P::BTErrScreenEnable, &P::BTErrorVelThreshold),
    Velocity(1018, 1019, &P::BTVertScreenEnable, &P::BTVerticalVelThreshold),
    Counts(1036, 1037, &P::BTFishScreenEnable, &P::BTFishThreshold, kBtFish),
    Percent(1042, 1043, &P::BTPctGoodScreenEnable, &P::BTPctGoodThreshold),

    Counts(1020, 1022, &P::WTAmpScreenEnable, &P::WTAmplitudeThreshold),
    Counts(1021, 1023, &P::WTCorScreenEnable, &P::WTCorrelationThreshold),
    Velocity(1024, 1025, &P::WTErrScreenEnable, &P::WTErrorVelThreshold),
    Velocity(1026, 1027, &P::WTVertScreenEnable, &P::WTVerticalVelThreshold),
    Counts(1038, 1039, &P::WTFishScreenEnable, &P::WTFishThreshold),
    Percent(1044, 1045, &P::WTPctGoodScreenEnable, &P::WTPctGoodThreshold),

    Counts(1028, 1030, &P::PRAmpScreenEnable, &P::PRAmplitudeThreshold),
    Counts(1029, 1031, &P::PRCorScreenEnable, &P::PRCorrelationThreshold),
    Velocity(1032, 1033, &P::PRErrScreenEnable, &P::PRErrorVelThreshold),
    Velocity(1034, 1035, &P::PRVertScreenEnable, &P::PRVerticalVelThreshold),
    Counts(1040, 1041, &P::PRFishScreenEnable, &P::PRFishThreshold),
    Percent(1046, 1047, &P::PRPctGoodScreenEnable, &P::PRPctGoodThreshold),

    Counts(1048, 1049, &P::SecondBandPRAmpScreenEnable, &P::SecondBandPRAmplitudeThreshold),
    Counts(1050, 1051, &P::SecondBandPRCorScreenEnable, &P::SecondBandPRCorrelationThreshold),
    Velocity(1052, 1053, &P::SecondBandPRErrScreenEnable, &P::SecondBandPRErrorVelThreshold),
    Velocity(1054, 1055, &P::SecondBandPRVertScreenEnable, &P::SecondBandPRVerticalVelThreshold),
    Counts(1056, 1057, &P::SecondBandPRFishScreenEnable, &P::SecondBandPRFishThreshold),
    Percent(1058, 1059, &P::SecondBandPRPctGoodScreenEnable, &P::SecondBandPRPctGoodThreshold),
    Counts(1060, 1061, &P::SecondBandPRStdScreenEnable, &P::SecondBandPRErrorStdThreshold, kStdDevs),
};

} // namespace

std::span<const Test> CScreenPage::Tests()
{
    return kTests;
}

CScreenPage::CScreenPage(CScreenPP& screen) : CKvPropPg(IDD_SCREEN_PP, screen), m_screen(screen)
{
    // The handlers keep a reference to the row, not a copy; that holds because kTests has static
    // storage and outlives the page.
    for (const Test& test : kTests)
        MapNotify(test.checkId, BN_CLICKED, [this, &test] { EnableThreshold(test); });
}

void CScreenPage::DoDataExchange(CDataExchange* pDX)
{
    for (const Test& test : kTests) {
        DDX_Check(pDX, test.checkId, m_screen.*test.enable);
        // A non-null byteValue marks a percent threshold. Its value pointer is null then and must
        // not be applied to m_screen.
        if (test.byteValue) {
            DDX_Text(pDX, test.editId, m_screen.*test.byteValue);
            // The casts lose nothing, since Percent sets the bounds to 0 and 100, which fit in a
            // BYTE.
            DDV_MinMaxByte(pDX, m_screen.*test.byteValue, static_cast<BYTE>(test.low), static_cast<BYTE>(test.high));
        } else {
            DDX_Text(pDX, test.editId, m_screen.*test.value);
            DDV_MinMaxInt(pDX, m_screen.*test.value, test.low, test.high);
        }
    }
    DDX_Check(pDX, IDC_SCREEN_MARK_BELOW_BOTTOM, m_screen.PRMarkBadBelowBottom);
}

BOOL CScreenPage::OnInitDialog()
{
    CKvPropPg::OnInitDialog();
    EnableThresholds();
    return TRUE;
}

BOOL CScreenPage::OnSetActive()
{
    CKvPropPg::OnSetActive();
    // The edits are set again after the base activation, so that they agree with the check boxes
    // as they stand now.
    EnableThresholds();
    return TRUE;
}

void CScreenPage::EnableThreshold(const Test& test)
{
    // On a read-only page a ticked box must not open its edit again.
    if (!ReadOnly)
        EnableEditByCheck(test.checkId, test.editId);
}

void CScreenPage::EnableThresholds()
{
    for (const Test& test : kTests)
        EnableThreshold(test);
}

void CScreenPage::DisableControls()
{
    for (const Test& test : kTests) {
        EnableButton(test.checkId, false);
        EnableEdit(test.editId, false);
    }
    EnableButton(IDC_SCREEN_MARK_BELOW_BOTTOM, false);
}
