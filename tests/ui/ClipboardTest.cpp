/*
 * Checks that text and pictures put on the clipboard can be read back unchanged through Qt's own
 * clipboard, and that an empty image is refused and leaves the last picture in place.
 */
#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

TEST(ClipboardTest, TextAndPicturesReplaceWhatItHeld)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A table's rows as copied: tab-separated fields, CR LF line ends.
    const std::string table = "Depth\tSpeed\t\r\n12.5\t0.31 m/s\t\r\n";
    ASSERT_TRUE(SetClipboardText(table));
    EXPECT_EQ(clipboard->text().toStdString(), table);
    // The literal is split because C is a hex digit and would otherwise be read into the escape
    // \xB0.
    ASSERT_TRUE(SetClipboardText("\xC2\xB0" "C"));
    EXPECT_EQ(clipboard->text(), QString::fromUtf8("\xC2\xB0" "C"));

    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixelColor(3, 4, Qt::red);
    ASSERT_TRUE(SetClipboardImage(picture));
    const QImage copied = clipboard->image();
    ASSERT_EQ(copied.size(), QSize(30, 20));
    EXPECT_EQ(copied.pixelColor(3, 4), QColor(Qt::red));
    EXPECT_EQ(copied.pixelColor(0, 0), QColor(Qt::white));

    // Nothing to copy leaves the clipboard as it was.
    EXPECT_FALSE(SetClipboardImage(QImage()));
    EXPECT_EQ(clipboard->image().size(), QSize(30, 20));
}
