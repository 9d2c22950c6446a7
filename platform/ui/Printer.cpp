/*
 * Runs one print job at a time on a QPrinter, which may write a PDF file instead. An open job is
 * marked by m_painter: StartDoc sets it, and EndDoc or AbortDoc clears it. Pages are bracketed by
 * StartPage and EndPage, and a job still open at destruction is aborted.
 */
#include "platform/ui/Printer.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>

CPrinter::CPrinter() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

CPrinter::~CPrinter()
{
    if (m_painter)
        AbortDoc();
}

void CPrinter::SetOutputFile(const std::string& path)
{
    // The target cannot change during a job; the call is then ignored.
    if (m_painter)
        return;
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(QString::fromStdString(path));
}

int CPrinter::GetDeviceCaps(int index) const
{
    const QRect paper = m_printer->paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = m_printer->pageRect(QPrinter::DevicePixel).toRect();
    switch (index) {
    case HORZRES:
        return page.width();
    case VERTRES:
        return page.height();
    case PHYSICALWIDTH:
        return paper.width();
    case PHYSICALHEIGHT:
        return paper.height();
    case PHYSICALOFFSETX:
        // The offset is the unprintable margin: a sheet starting at 0 with a printable area
        // starting at 100 gives 100.
        return page.left() - paper.left();
    case PHYSICALOFFSETY:
        return page.top() - paper.top();
    case LOGPIXELSX:
    case LOGPIXELSY:
        return m_printer->resolution();
    default:
        return 0;
    }
}

BOOL CPrinter::StartDoc(const std::string& title)
{
    if (m_painter)
        return FALSE;
    m_printer->setDocName(QString::fromStdString(title));
    // The painter becomes a member only after begin succeeds, so a failed start leaves no job open
    // and StartDoc may be called again.
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(m_printer.get()))
        return FALSE;
    m_painter = std::move(painter);
    m_nPages = 0;
    m_bInPage = false;
    return TRUE;
}

BOOL CPrinter::StartPage()
{
    if (!m_painter || m_bInPage)
        return FALSE;
    // The painter's start opened the first sheet already.
    if (m_nPages > 0 && !m_printer->newPage())
        return FALSE;
    ++m_nPages;
    m_bInPage = true;
    return TRUE;
}

BOOL CPrinter::EndPage()
{
    if (!m_bInPage)
        return FALSE;
    m_bInPage = false;
    return TRUE;
}

BOOL CPrinter::EndDoc()
{
    if (!m_painter)
        return FALSE;
    const bool ended = m_painter->end();
    m_painter.reset();
    m_bInPage = false;
    return ended ? TRUE : FALSE;
}

void CPrinter::AbortDoc()
{
    if (!m_painter)
        return;
    // The printer is told to abort before the painter ends, since ending the painter would
    // otherwise complete the job.
    m_printer->abort();
    m_painter->end();
    m_painter.reset();
    m_bInPage = false;
    // A file in place of the printer may be finished all the same.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty())
        QFile::remove(m_printer->outputFileName());
}
