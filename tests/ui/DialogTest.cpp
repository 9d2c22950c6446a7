/*
 * Checks dialogs built from numbered templates, the progress control wrapper and the bitmaps
 * loaded by id. InitRecorder looks up a control during initialisation and can refuse it, which
 * lets the tests see what exists at that point and what a refusal leaves behind.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/ProgressCtrl.h"

#include <QImage>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

class InitRecorder : public CDialog {
public:
    BOOL OnInitDialog() override
    {
        // Looked up during initialisation to show that the controls already exist when
        // OnInitDialog runs.
        m_barAtInit = GetDlgItem(1417);
        return m_initResult;
    }
    QWidget* m_barAtInit = nullptr;
    BOOL m_initResult = TRUE;
};

} // namespace

TEST(DialogTest, ModelessDialogIsBuiltFromItsTemplateHidden)
{
    InitRecorder dlg;
    ASSERT_TRUE(dlg.Create(234));
    EXPECT_EQ(dlg.GetWindowText(), "Saving Configuration");
    EXPECT_FALSE(dlg.IsWindowVisible());
    ASSERT_NE(dlg.m_barAtInit, nullptr);
    EXPECT_NE(qobject_cast<QProgressBar*>(dlg.m_barAtInit), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(1417), dlg.m_barAtInit);
    EXPECT_EQ(dlg.GetDlgItem(1418), nullptr);
    // The control lies inside the dialog.
    EXPECT_TRUE(dlg.GetWidget()->rect().contains(dlg.m_barAtInit->geometry()));
}

TEST(DialogTest, CreateFailsForAMissingTemplateOrARefusedInit)
{
    InitRecorder missing;
    EXPECT_FALSE(missing.Create(9999));
    InitRecorder refused;
    // A FALSE from OnInitDialog makes Create fail, and no window is left.
    refused.m_initResult = FALSE;
    EXPECT_FALSE(refused.Create(234));
    EXPECT_EQ(refused.GetWidget(), nullptr);
}

TEST(DialogTest, ProgressStepsAndStartsOverPastTheUpperEnd)
{
    InitRecorder dlg;
    ASSERT_TRUE(dlg.Create(234));
    CProgressCtrl progress;
    EXPECT_FALSE(progress.Attach(nullptr));
    ASSERT_TRUE(progress.Attach(dlg.GetDlgItem(1417)));
    progress.SetRange(0, 5);
    // SetStep returns the step it replaces, here the initial 10.
    EXPECT_EQ(progress.SetStep(2), 10);
    // StepIt returns the position before the step, so the two calls give 0 and 2 while the bar
    // moves on to 4.
    EXPECT_EQ(progress.StepIt(), 0);
    EXPECT_EQ(progress.StepIt(), 2);
    EXPECT_EQ(progress.GetPos(), 4);
    progress.StepIt();
    // 4 + 2 = 6 passes the upper end 5 by one, so the bar starts over at 0 + 1 = 1.
    EXPECT_EQ(progress.GetPos(), 1);
    int lower = -1, upper = -1;
    progress.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 5);

    // Destroying the dialog also detaches the wrapper, so a later step is harmless and returns 0.
    dlg.DestroyWindow();
    EXPECT_EQ(progress.GetControl(), nullptr);
    EXPECT_EQ(progress.StepIt(), 0);
}

TEST(DialogTest, StatusBitmapsAreLampsOfTheirColours)
{
    struct Case {
        UINT id;
        bool red, green, blue;
    };
    const Case cases[] = {{136, false, true, false}, {137, true, true, false}, {138, true, false, false}};
    for (const Case& c : cases) {
        const QImage image = LoadBitmapResource(c.id).toImage();
        ASSERT_FALSE(image.isNull()) << c.id;
        EXPECT_EQ(image.size(), QSize(16, 16));
        // Samples one pixel near the middle, inside the lamp; red and green together make yellow.
        const QColor centre = image.pixelColor(9, 10);
        EXPECT_EQ(centre.red() > 128, c.red) << c.id;
        EXPECT_EQ(centre.green() > 128, c.green) << c.id;
        EXPECT_EQ(centre.blue() > 128, c.blue) << c.id;
    }
    const QImage neutral = LoadBitmapResource(139).toImage();
    ASSERT_FALSE(neutral.isNull());
    const QColor grey = neutral.pixelColor(9, 10);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_TRUE(LoadBitmapResource(140).isNull());
}
