#pragma once
// Printing: a print job on the default printer or, in its place, a PDF
// file. Between StartPage and EndPage a device context draws on the job's
// painter, in device pixels from the top-left corner of the printable area,
// and asks GetDeviceCaps for the page's geometry.

#include "platform/Types.h"
#include "platform/ui/Desktop.h"

#include <memory>
#include <string>

class QPainter;
class QPrinter;

// GetDeviceCaps indices besides LOGPIXELSX and LOGPIXELSY (the resolution,
// platform/ui/Desktop.h): the printable area, the whole sheet, and the
// printable area's offset on the sheet, all in device pixels.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

class CPrinter {
public:
    CPrinter();
    ~CPrinter();
    CPrinter(const CPrinter&) = delete;
    CPrinter& operator=(const CPrinter&) = delete;

    // Prints into a PDF file instead of the printer; before StartDoc.
    void SetOutputFile(const std::string& path);

    // 0 for an index not listed above.
    int GetDeviceCaps(int index) const;

    // FALSE when the job cannot start (no printer, a file that cannot be
    // written) or one is open already.
    BOOL StartDoc(const std::string& title);
    // Each page after the first begins on a new sheet.
    BOOL StartPage();
    BOOL EndPage();
    // Finishes the job; FALSE when it failed.
    BOOL EndDoc();
    // Drops the job: nothing more reaches the printer, and no file is left.
    void AbortDoc();

    // The painter of the open job; null outside StartDoc and EndDoc.
    QPainter* GetPainter() const { return m_painter.get(); }

private:
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    int m_nPages = 0;
    bool m_bInPage = false;
};
