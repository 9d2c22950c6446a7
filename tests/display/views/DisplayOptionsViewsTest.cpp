// The "Display Options" sheet over a frame of profile views: what the user
// chooses on the Reference page reaches the charts through the document.

#include "core/Profile.h"
#include "options/pages/OptionsSheet.h"
#include "options/pages/PageIds.h"
#include "platform/ui/Chart2D.h"
#include "platform/ui/PropertyPage.h"
#include "tests/display/views/ProfileTestFrame.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/gui/DialogActions.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Gives null when the active modal window is not an options sheet, because the pointer form of
// dynamic_cast fails without throwing.
COptionsPropertySheet* ModalSheet()
{
    return dynamic_cast<COptionsPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
}

TEST(DisplayOptionsViewsTest, TheReferencePageRedrawsTheProfilesWithTheNewReferenceOnceAndInTheNewUnits)
{
    ProfileFrameWorld world;
    ASSERT_NE(world.m_frame, nullptr);
    COptions& options = *world.m_doc->m_pOptions;
    options.RefVelSelect = REF_VEL_NONE;
    options.RefVelUnitVel = VEL_UNIT_MM_S;
    options.RefVelUnitDepth = DEPTH_UNIT_M;
    world.m_frame->SetDisplayUnits(VEL_UNIT_MM_S, DEPTH_UNIT_M);
    CProfileView& view = *world.m_frame->View(0);
    // Kept apart from the view's own ensemble, so the expected values below start from the same
    // unreferenced data.
    CEns taken;
    testsupport::EnsembleFactory(RunOptions()).BuildInto(taken);
    view.m_ens = taken;
    view.OnNewEnsemble(0, 0);
    // Reads the control's state afresh at each call, so the same lambda serves before and after
    // the sheet. The cast to a reference throws if the control is not a CChart2D.
    const auto chart = [&] { return dynamic_cast<CChart2D&>(view.m_chart.GetControl()).GetState(); };
    ASSERT_EQ(chart().series[0].y[0], testsupport::DefaultVelocity(0, 0));

    // The reference the chart must show: the bottom track subtracted once.
    options.RefVelSelect = REF_VEL_BOTTOM_TRACK;
    // The document applies whatever reference the options hold at that moment, so the option is
    // switched on just for this calculation, which works on a copy.
    CEns expected = taken;
    world.m_doc->ApplyReferenceVelocity(expected);
    CProfileVelocity velocity(TRUE);
    expected >> velocity;
    // Back to none, so that only the click in the sheet can bring the bottom track in.
    options.RefVelSelect = REF_VEL_NONE;

    COptionSheetWindows windows;
    IOptionSheetWindows* previous = SetOptionSheetWindows(&windows);
    testsupport::MessageBoxRecorder boxes(IDYES);
    // Handed over before the sheet exists: the lambda looks for the active modal sheet, so it has
    // to run once EditDisplayOptions has opened it.
    testsupport::RunInModalLoop([&] {
        COptionsPropertySheet* sheet = ModalSheet();
        ASSERT_NE(sheet, nullptr);
        CPropertyPage* reference = sheet->GetPage(0);
        testsupport::Click(*reference, IDC_REF_BOTTOM_TRACK);
        testsupport::Click(*reference, IDC_REF_VEL_M_S);
        testsupport::Click(*reference, IDC_REF_DEPTH_FT);
        testsupport::Click(*sheet, IDOK);
    });
    options.EditDisplayOptions(world.m_frame->GetDataKindCode());
    SetOptionSheetWindows(previous);

    EXPECT_EQ(options.RefVelSelect, REF_VEL_BOTTOM_TRACK);
    // The expected velocity is in mm/s, hence the division: 250 mm/s must be drawn as 0.25. A
    // reference subtracted twice would give another value.
    EXPECT_DOUBLE_EQ(chart().series[0].y[0], velocity.GetVelocity(0, 0) / 1000.0) << "m/s";
    EXPECT_NE(chart().axes[chart2d::kAxisY].title.find("Ref: Bot Trk"), std::string::npos);
    EXPECT_NE(chart().axes[chart2d::kAxisY].title.find("Velocity (m/s)"), std::string::npos);
    EXPECT_EQ(chart().axes[chart2d::kAxisX].title, "Depth (ft)");
    EXPECT_TRUE(boxes.Texts().empty()) << "no ship track shown";
}

} // namespace
