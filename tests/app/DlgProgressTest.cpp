/*
 * Checks that the progress dialog fixes its caption on creation, and that its bar counts steps and
 * is released with the window.
 */
#include "app/DlgProgress.h"

#include "app/Resource.h"

#include <gtest/gtest.h>

TEST(DlgProgressTest, CaptionIsTheTitleSetBeforeCreation)
{
    CDlgProgress plain;
    ASSERT_TRUE(plain.Create(IDD_PROGRESS));
    EXPECT_EQ(plain.GetWindowText(), "Saving Configuration");

    CDlgProgress titled;
    titled.m_strTitle = "Saving startup config";
    ASSERT_TRUE(titled.Create(IDD_PROGRESS));
    EXPECT_EQ(titled.GetWindowText(), "Saving startup config");

    // The title is read during Create, so a later change leaves the default caption standing.
    CDlgProgress late;
    ASSERT_TRUE(late.Create(IDD_PROGRESS));
    late.m_strTitle = "Too late";
    EXPECT_EQ(late.GetWindowText(), "Saving Configuration");
}

TEST(DlgProgressTest, StepsOncePerItemAndLetsGoOfTheBarWhenDestroyed)
{
    CDlgProgress dlg;
    ASSERT_TRUE(dlg.Create(IDD_PROGRESS));
    ASSERT_NE(dlg.m_progress.GetControl(), nullptr);
    dlg.m_progress.SetRange(0, 317);
    dlg.m_progress.SetStep(1);
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    for (int i = 0; i < 317; ++i)
        dlg.m_progress.StepIt();
    // 317 steps of 1 from 0 end exactly on the upper bound.
    EXPECT_EQ(dlg.m_progress.GetPos(), 317);
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_progress.GetControl(), nullptr);
}
