/*
 * Shows a bounded list of communication lines in a scrolling popup. Text goes into the locked line
 * store on the caller's thread, and a posted message then makes the GUI thread move to the newest
 * lines, refresh the scroll bar and repaint. Showing and hiding work alike: the flag in the store
 * changes first and the widget follows. The top line, line height and client height belong to the
 * GUI thread and together decide which lines are painted.
 */
#include "app/LogWnd.h"

#include "app/Resource.h"
#include "core/WindowMessages.h"
#include "platform/TextCodec.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndWidget.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>

namespace {

// Carries a show or hide request from a worker to the GUI thread.
constexpr UINT WM_LOG_APPLY_SHOWN = WM_USER + 0x200;

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

// The widget behind the log window. It holds no text or scroll position of its own: it paints from
// the owner's lines and passes scrolling and resizing on to the owner.
class CLogWnd::View final : public CWndWidget<QAbstractScrollArea> {
public:
    explicit View(QWidget* owner)
        : CWndWidget<QAbstractScrollArea>(owner)
    {
        // A window the main window owns: the window system keeps a dialog
        // (not a plain window) above the window it is transient for.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QPalette p = viewport()->palette();
        p.setColor(QPalette::Window, ToQColor(GetSysColor(COLOR_WINDOW)));
        viewport()->setPalette(p);
        viewport()->setBackgroundRole(QPalette::Window);
        viewport()->setAutoFillBackground(true);
        QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (CLogWnd* wnd = Owner())
                wnd->OnVScroll(value);
        });
    }

    // May be null while the widget is not attached to a CLogWnd, so each caller tests it.
    CLogWnd* Owner() const { return dynamic_cast<CLogWnd*>(CWnd::FromWidget(this)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const CLogWnd* wnd = Owner();
        if (!wnd)
            return;
        QPainter painter(viewport());
        painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
        const QFontMetrics fm = fontMetrics();
        const int lineHeight = std::max(1, wnd->m_nLineHeight);
        // One line more than fits, for the partly visible one at the bottom: a height of 100 with
        // lines of 16 gives 6 + 1 = 7.
        const std::size_t count = static_cast<std::size_t>(viewport()->height() / lineHeight + 1);
        int y = 0;
        wnd->m_lines.ForEachLine(static_cast<std::size_t>(wnd->m_nTopLine), count, [&](const std::string& line) {
            // The links send 8-bit text: a byte that is no UTF-8 is a Windows character.
            const std::string text = Utf8OrWindows1252(line);
            painter.drawText(0, y + fm.ascent(), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
            y += lineHeight;
        });
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        if (CLogWnd* wnd = Owner())
            wnd->OnViewResized(viewport()->height());
    }
};

CLogWnd::CLogWnd(const std::string& title, int x, int y) : m_strTitle(title), m_x(x), m_y(y)
{
    MapMessage(WM_LOG_TEXT_ADDED, [this](WPARAM w, LPARAM l) { return OnLogTextAdded(w, l); });
    MapMessage(WM_LOG_APPLY_SHOWN, [this](WPARAM w, LPARAM l) { return OnApplyShown(w, l); });
    MapCommand(ID_VIEW_ADCP_COMM, [this] { Show(!IsShown()); });
    MapUpdate(ID_VIEW_ADCP_COMM, [this](CCmdUI* ui) { ui->SetCheck(IsShown() ? 1 : 0); });
}

CLogWnd::~CLogWnd()
{
    DestroyWindow();
}

CLogWnd::View* CLogWnd::GetView() const
{
    return static_cast<View*>(GetWidget());
}

BOOL CLogWnd::Create()
{
    // A second call is refused while the window exists, and so is a call from another thread.
    if (GetSafeHwnd() || !IsGuiThread())
        return FALSE;
    CWnd* main = AfxGetMainWnd();
    auto* view = new View(main ? main->GetWidget() : nullptr);
    AttachWidget(view);
    // No handle means the attachment failed; the view is then deleted here rather than left as a
    // stray child of the main window.
    if (!GetSafeHwnd()) {
        delete view;
        return FALSE;
    }
    view->setWindowTitle(QString::fromStdString(m_strTitle));
    AttachToOwner();
    // At 96 dots per inch the window becomes 384 by 288 pixels.
    m_nWidth = 4 * GetScreenDeviceCaps(LOGPIXELSX);
    m_nHeight = 3 * GetScreenDeviceCaps(LOGPIXELSY);
    view->setGeometry(m_x, m_y, m_nWidth, m_nHeight);
    // The line and client heights must be set before UpdateScrollRange, which derives the page
    // size from them.
    m_nLineHeight = std::max(1, view->fontMetrics().height());
    m_nClientHeight = view->viewport()->height();
    m_nTopLine = 0;
    UpdateScrollRange();
    return TRUE;
}

void CLogWnd::AddText(const char* text, int length)
{
    if (!text || length <= 0)
        return;
    AddText(std::string_view(text, static_cast<std::size_t>(length)));
}

void CLogWnd::AddText(std::string_view text)
{
    int added = 0;
    if (!m_lines.AddText(text, added))
        return;
    // The widget is not touched here, as the caller may be a worker. The count travels with the
    // message, but the handler works from the store's current line count.
    PostMessage(WM_LOG_TEXT_ADDED, static_cast<WPARAM>(added), 0);
}

void CLogWnd::Show(BOOL show)
{
    // Stops here when the flag already has this value, so repeated requests post no messages.
    if (!m_lines.SetShown(show != FALSE))
        return;
    if (IsGuiThread())
        OnApplyShown(0, 0);
    else
        PostMessage(WM_LOG_APPLY_SHOWN, 0, 0);
}

BOOL CLogWnd::IsShown() const
{
    return m_lines.IsShown() ? TRUE : FALSE;
}

void CLogWnd::Clear()
{
    m_lines.Clear();
}

void CLogWnd::AttachToOwner()
{
    // Without an owner a click in the main window buries the log.
    View* view = GetView();
    QWidget* owner = view ? view->parentWidget() : nullptr;
    QWindow* ownerWindow = owner ? owner->window()->windowHandle() : nullptr;
    if (!ownerWindow)
        return;
    // Asking for the id makes Qt create the native window; before that windowHandle() can be null
    // and there would be nothing to tie to the owner.
    view->winId();
    if (QWindow* window = view->windowHandle(); window && window->transientParent() != ownerWindow)
        window->setTransientParent(ownerWindow);
}

LRESULT CLogWnd::OnApplyShown(WPARAM, LPARAM)
{
    // The flag as it stands now: requests may have crossed on the way.
    View* view = GetView();
    if (!view)
        return 0;
    const bool shown = m_lines.IsShown();
    if (shown && !view->isVisible()) {
        // The main window may have had no window of the system at Create.
        AttachToOwner();
        view->show();
    }
    if (!shown && view->isVisible())
        view->hide();
    return 0;
}

// Closing only hides the window: the base handler is not called, so the widget and the lines kept
// so far survive until the next Show.
void CLogWnd::OnClose()
{
    Show(FALSE);
}

int CLogWnd::GetLinesPerPage() const
{
    // Counts whole lines only and gives 0 when the area is lower than one line; a height of 100
    // with lines of 16 gives 6.
    return m_nClientHeight / std::max(1, m_nLineHeight);
}

int CLogWnd::ScrollMax() const
{
    // The highest top line that still fills the page: 99 lines at 6 per page give 93. It is 0 when
    // all lines fit.
    return std::max(0, static_cast<int>(m_lines.LineCount()) - GetLinesPerPage());
}

void CLogWnd::UpdateScrollRange()
{
    View* view = GetView();
    if (!view)
        return;
    // The top line is set first, so the scroll bar's own signal changes nothing.
    QScrollBar* bar = view->verticalScrollBar();
    bar->setRange(0, ScrollMax());
    bar->setPageStep(std::max(1, GetLinesPerPage()));
    bar->setSingleStep(1);
    bar->setValue(m_nTopLine);
}

LRESULT CLogWnd::OnLogTextAdded(WPARAM, LPARAM)
{
    // New text brings the view back to the end, even when the user had scrolled up.
    m_nTopLine = ScrollMax();
    UpdateScrollRange();
    if (View* view = GetView())
        view->viewport()->update();
    return 0;
}

void CLogWnd::OnViewResized(int clientHeight)
{
    m_nClientHeight = clientHeight;
    m_nTopLine = std::min(m_nTopLine, ScrollMax());
    UpdateScrollRange();
}

void CLogWnd::OnVScroll(int position)
{
    // The line count may have changed on another thread since the scroll bar's range was set, so
    // the position is limited again.
    const int top = std::clamp(position, 0, ScrollMax());
    // Also ends the echo when UpdateScrollRange itself moves the scroll bar to the current top
    // line.
    if (top == m_nTopLine)
        return;
    m_nTopLine = top;
    if (View* view = GetView())
        view->viewport()->update();
}
