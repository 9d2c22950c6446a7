/*
 * Prints through CPrinter into PDF files in a temporary folder and checks the device figures, the
 * order of calls and the resulting file. A job runs from StartDoc through a StartPage and EndPage
 * pair for each page to EndDoc, and the painter is there only while a job is under way. The second
 * test covers a job that cannot start and one that is aborted.
 */
#include "platform/ui/Printer.h"

#include "tests/support/TempFiles.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <regex>

namespace {

// Counts page objects by their type entry. "[^s]" skips the "/Type /Pages" node that groups them,
// so three pages under one such node count as 3.
int PdfPageCount(const std::string& pdf)
{
    static const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

} // namespace

TEST(PrinterTest, PrintsPagesIntoAPdfFileWithThePageGeometry)
{
    testsupport::TempDir dir;
    CPrinter printer;
    printer.SetOutputFile(dir.File("chart.pdf"));

    const int dpi = printer.GetDeviceCaps(LOGPIXELSX);
    EXPECT_GE(dpi, 300);
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), dpi);
    const int width = printer.GetDeviceCaps(HORZRES);
    const int height = printer.GetDeviceCaps(VERTRES);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    // The printable area lies inside the sheet.
    EXPECT_GE(printer.GetDeviceCaps(PHYSICALOFFSETX), 0);
    EXPECT_GE(printer.GetDeviceCaps(PHYSICALOFFSETY), 0);
    EXPECT_LE(printer.GetDeviceCaps(PHYSICALOFFSETX) + width, printer.GetDeviceCaps(PHYSICALWIDTH));
    EXPECT_LE(printer.GetDeviceCaps(PHYSICALOFFSETY) + height, printer.GetDeviceCaps(PHYSICALHEIGHT));
    // A sheet is some 8 to 12 inches wide.
    EXPECT_GT(printer.GetDeviceCaps(PHYSICALWIDTH), 8 * dpi);
    // At 300 dpi the width must lie between 2400 and 3600 pixels; A4, about 8.27 inches wide, has
    // some 2480.
    EXPECT_LT(printer.GetDeviceCaps(PHYSICALWIDTH), 12 * dpi);
    // An index the printer does not know gives 0.
    EXPECT_EQ(printer.GetDeviceCaps(12345), 0);

    EXPECT_EQ(printer.GetPainter(), nullptr);
    EXPECT_FALSE(printer.StartPage()) << "no job yet";
    ASSERT_TRUE(printer.StartDoc("Ship track"));
    // A second start is refused while a job is open, and the first job goes on: its three pages
    // follow.
    EXPECT_FALSE(printer.StartDoc("again"));
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(printer.StartPage());
        QPainter* painter = printer.GetPainter();
        ASSERT_NE(painter, nullptr);
        // In device pixels of the printable area.
        EXPECT_EQ(painter->device()->width(), width);
        painter->fillRect(0, 0, width / 2, height / 2, Qt::blue);
        EXPECT_TRUE(printer.EndPage());
    }
    EXPECT_TRUE(printer.EndDoc());
    EXPECT_EQ(printer.GetPainter(), nullptr);

    // Read only after EndDoc, when the job is finished and the file complete.
    const std::string pdf = dir.Read("chart.pdf");
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(PdfPageCount(pdf), 3);
}

TEST(PrinterTest, AJobThatCannotStartOrIsAbortedPrintsNothing)
{
    testsupport::TempDir dir;
    CPrinter unwritable;
    // The parent folders do not exist, so the output cannot be opened and StartDoc itself must
    // fail.
    unwritable.SetOutputFile(dir.File("missing/folder/out.pdf"));
    EXPECT_FALSE(unwritable.StartDoc("chart"));
    EXPECT_EQ(unwritable.GetPainter(), nullptr);

    CPrinter aborted;
    aborted.SetOutputFile(dir.File("aborted.pdf"));
    ASSERT_TRUE(aborted.StartDoc("chart"));
    ASSERT_TRUE(aborted.StartPage());
    aborted.AbortDoc();
    EXPECT_EQ(aborted.GetPainter(), nullptr);
    // The abort has already ended the job, so there is nothing left to finish.
    EXPECT_FALSE(aborted.EndDoc());
    // Both printers were given paths in this folder, so neither may leave a file, not even a
    // partial one.
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{});
}
