/*
 * Shows a row of text or owner-drawn panes inside a QStatusBar attached to a frame's main window.
 * Create has to succeed first; SetIndicators then builds one Pane widget per id and records it in
 * m_panes, whose positions are the indices that the other calls take. PaneAt turns an index into a
 * widget or null, so a bad index changes nothing. At idle time OnUpdateCmdUI offers each indicator
 * to the frame through a CStatusCmdUI, and what a handler sets comes back through SetPaneText and
 * EnablePane.
 */
#include "platform/ui/StatusBar.h"

#include "platform/StringTable.h"

#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>

// One pane: text, or the owner's drawing, inside a sunken frame.
class CStatusBar::Pane final : public QWidget {
public:
    Pane(QWidget* parent, bool stretch) : QWidget(parent), m_stretch(stretch) {}

    void SetText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        update();
    }

    const QString& Text() const { return m_text; }
    void SetEnabledText(bool enabled)
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        update();
    }
    // An empty drawer brings back the text, which stays stored while a drawer is set.
    void SetDrawer(PaneDrawer drawer)
    {
        m_drawer = std::move(drawer);
        update();
    }
    // Fixes the whole widget's width, padding included: a text width of 40 gives 40 + 2 * 3 = 46
    // pixels.
    void SetTextWidth(int width)
    {
        m_width = width;
        setFixedWidth(width + 2 * kPadding);
    }

    // A stretching pane asks for no width and lives on what the layout hands it. The height
    // follows the font: 15 pixels of text give 15 + 2 * 2 = 19.
    QSize sizeHint() const override
    {
        const int h = fontMetrics().height() + 2 * kFrame;
        return QSize(m_stretch ? 0 : m_width + 2 * kPadding, h);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The drawer replaces everything, so neither the sunken frame nor the enabled state
        // applies to its pane.
        if (m_drawer) {
            m_drawer(painter, rect());
            return;
        }
        if (!m_stretch) {
            QStyleOptionFrame frame;
            frame.initFrom(this);
            frame.frameShape = QFrame::Panel;
            frame.state |= QStyle::State_Sunken;
            frame.lineWidth = 1;
            style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        }
        // Disabling hides the text but keeps it, so Text() still returns it and enabling shows it
        // again.
        if (m_enabled && !m_text.isEmpty()) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(rect().adjusted(kPadding, 0, -kPadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             m_text);
        }
    }

private:
    static constexpr int kPadding = 3;
    static constexpr int kFrame = 2;
    bool m_stretch;
    bool m_enabled = true;
    int m_width = 0;
    QString m_text;
    PaneDrawer m_drawer;
};

namespace {

class CStatusCmdUI final : public CCmdUI {
public:
    explicit CStatusCmdUI(CStatusBar* bar) : m_bar(bar) { m_pOther = bar; }

protected:
    void OnEnable(BOOL on) override { m_bar->EnablePane(m_nIndex, on); }
    // A checked pane is drawn raised in the original; nothing uses it here.
    void OnSetCheck(int) override {}
    void OnSetText(const std::string& text) override { m_bar->SetPaneText(m_nIndex, text); }

private:
    CStatusBar* m_bar;
};

} // namespace

CStatusBar::CStatusBar() = default;

CStatusBar::~CStatusBar() = default;

QStatusBar* CStatusBar::Bar() const
{
    return static_cast<QStatusBar*>(GetWidget());
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    // Needs a frame that already has its main window, and refuses a second call once this object
    // has a window.
    auto* frame = dynamic_cast<CFrameWnd*>(parent);
    if (!frame || !frame->GetMainWindow() || GetSafeHwnd())
        return FALSE;
    auto* bar = new QStatusBar(frame->GetMainWindow());
    bar->setSizeGripEnabled(true);
    AttachWidget(bar);
    // When attaching failed, the widget is still ours to delete; after setStatusBar below the main
    // window owns it.
    if (!GetSafeHwnd()) {
        delete bar;
        return FALSE;
    }
    frame->GetMainWindow()->setStatusBar(bar);
    bar->setVisible((style & WS_VISIBLE) != 0);
    SetDlgCtrlID(id);
    AttachToFrame(frame);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    QStatusBar* bar = Bar();
    // A null `ids` is accepted with a count of 0, which just removes the panes.
    if (!bar || (!ids && count > 0) || count < 0)
        return FALSE;
    // The QPointer is null for a pane that Qt has already destroyed, and deleting null does
    // nothing.
    for (PaneInfo& p : m_panes)
        delete p.widget.data();
    m_panes.clear();

    BOOL ok = TRUE;
    for (int i = 0; i < count; ++i) {
        const bool stretch = ids[i] == ID_SEPARATOR;
        auto* pane = new Pane(bar, stretch);
        if (stretch) {
            pane->SetText(QString::fromStdString(LoadStringText(AFX_IDS_IDLEMESSAGE)));
            // Widgets added this way sit left of the permanent ones, so a separator appears to the
            // left of the indicators wherever it stands in `ids`.
            bar->addWidget(pane, 1);
        } else {
            std::string sizing;
            // The string only measures the pane, which starts out empty. A missing string turns
            // the result FALSE, but the pane is still added so that indices keep matching `ids`.
            if (!LoadString(ids[i], sizing))
                ok = FALSE;
            pane->SetTextWidth(pane->fontMetrics().horizontalAdvance(QString::fromStdString(sizing)));
            bar->addPermanentWidget(pane);
        }
        m_panes.push_back(PaneInfo{ids[i], pane});
    }
    return ok;
}

// With duplicate ids the first pane wins; -1 means none.
int CStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

UINT CStatusBar::GetItemID(int index) const
{
    // The 0 for a bad index equals ID_SEPARATOR, so the result alone cannot tell the two apart.
    if (index < 0 || index >= GetCount())
        return 0;
    return m_panes[index].id;
}

// Null for an index out of range and also for a pane whose widget is gone.
CStatusBar::Pane* CStatusBar::PaneAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_panes[index].widget.data();
}

// The pane repaints only when its text changed, so that idle passes that
// change nothing cause no painting.
BOOL CStatusBar::SetPaneText(int index, const std::string& text, BOOL)
{
    Pane* pane = PaneAt(index);
    if (!pane)
        return FALSE;
    pane->SetText(QString::fromStdString(text));
    return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const
{
    const Pane* pane = PaneAt(index);
    return pane ? pane->Text().toStdString() : std::string();
}

void CStatusBar::SetPaneDrawer(int index, PaneDrawer drawer)
{
    if (Pane* pane = PaneAt(index))
        pane->SetDrawer(std::move(drawer));
}

void CStatusBar::InvalidatePane(int index)
{
    if (Pane* pane = PaneAt(index))
        pane->update();
}

QWidget* CStatusBar::GetPaneWidget(int index) const
{
    return PaneAt(index);
}

void CStatusBar::EnablePane(int index, BOOL enable)
{
    if (Pane* pane = PaneAt(index))
        pane->SetEnabledText(enable != FALSE);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL)
{
    // Panes without an update handler stay as they are.
    for (int i = 0; i < GetCount(); ++i) {
        // The message pane has no command to ask about, and its text must survive idle passes.
        if (m_panes[i].id == ID_SEPARATOR)
            continue;
        CStatusCmdUI ui(this);
        ui.m_nID = m_panes[i].id;
        ui.m_nIndex = i;
        ui.DoUpdate(target, FALSE);
    }
}
