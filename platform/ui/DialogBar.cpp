#include "platform/ui/DialogBar.h"

#include "platform/ui/BarFlow.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DialogUnits.h"

#include <QAbstractButton>
#include <QFrame>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

Qt::ToolBarArea AreaOf(DWORD side)
{
    switch (side & CBRS_ALIGN_ANY) {
    case CBRS_ALIGN_LEFT:
        return Qt::LeftToolBarArea;
    case CBRS_ALIGN_RIGHT:
        return Qt::RightToolBarArea;
    case CBRS_ALIGN_BOTTOM:
        return Qt::BottomToolBarArea;
    default:
        return Qt::TopToolBarArea;
    }
}

DWORD SideOf(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::LeftToolBarArea:
        return CBRS_ALIGN_LEFT;
    case Qt::RightToolBarArea:
        return CBRS_ALIGN_RIGHT;
    case Qt::BottomToolBarArea:
        return CBRS_ALIGN_BOTTOM;
    default:
        return CBRS_ALIGN_TOP;
    }
}

Qt::ToolBarAreas AreasOf(DWORD sides)
{
    Qt::ToolBarAreas areas;
    for (DWORD side : {CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM}) {
        if (sides & side)
            areas |= AreaOf(side);
    }
    return areas;
}

// A control of the bar while its update handler runs.
class CControlCmdUI final : public CCmdUI {
public:
    explicit CControlCmdUI(QWidget* control) : m_control(control) {}

protected:
    void OnEnable(BOOL on) override { m_control->setEnabled(on != FALSE); }
    void OnSetCheck(int check) override
    {
        if (auto* button = qobject_cast<QAbstractButton*>(m_control)) {
            button->setCheckable(true);
            button->setChecked(check != 0);
        }
    }
    void OnSetText(const std::string& text) override
    {
        if (auto* button = qobject_cast<QAbstractButton*>(m_control))
            button->setText(QString::fromStdString(text));
    }

private:
    QWidget* m_control;
};

// The overflow's pop-up: it holds the bar's page while open, and has its
// own overflow button where the bar's was, which closes it. It also closes
// on a click outside and on Escape.
class CBarPanel final : public QFrame {
public:
    explicit CBarPanel(QWidget* owner) : QFrame(owner, Qt::Popup)
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        m_close = MakeOverflowButton(this);
        m_close->setCheckable(true);
        m_close->setChecked(true);
        QObject::connect(m_close, &QToolButton::clicked, this, [this] { close(); });
    }

    static QToolButton* MakeOverflowButton(QWidget* parent)
    {
        auto* button = new QToolButton(parent);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(parent->style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, parent));
        return button;
    }

    QToolButton* m_close;
    std::function<void()> m_onHide;

protected:
    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        if (m_onHide)
            m_onHide();
    }
    // A dark line around it, as around a menu, parts it from the bars
    // below; drawn here, since a palette would pass its colour to the
    // controls inside.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Window).darker(160));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            close();
        else
            QFrame::keyPressEvent(event);
    }
};

} // namespace

// The bar's place in its tool bar. While the page fits it shows whole, as
// laid out; in a narrower place it is cut before the first control that
// does not fit, and the overflow button at the end opens a pop-up over the
// bar with the page's controls on as many rows as that width needs. The
// controls stay the page's own children all along, so that look-ups by id,
// clicks and the update handlers reach them wherever they show.
class CBarStrip final : public QWidget {
public:
    CBarStrip(QWidget* page, QWidget* parent)
        : QWidget(parent), m_page(page), m_pageSize(page->size()), m_clip(new QWidget(this)),
          m_more(CBarPanel::MakeOverflowButton(this)), m_panel(new CBarPanel(this))
    {
        std::vector<CBarFlow::Control> controls;
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect g = control->geometry();
            m_controls.emplace_back(control);
            m_places.push_back(g.topLeft());
            controls.push_back({RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()},
                                GetDialogControlKind(control) == DialogItemKind::Static});
        }
        // Layouts leave 2 dialog units between a label and what it names, 4
        // and more between groups.
        m_flow = CBarFlow(controls, DialogUnits(page->fontMetrics()).X(3));
        // A control the rounding of dialog units puts a few pixels past the
        // layout's edge still belongs to the whole bar.
        int right = m_pageSize.width();
        for (const CBarFlow::Control& c : controls)
            right = std::max(right, static_cast<int>(c.rect.right));
        if (right > m_pageSize.width()) {
            m_pageSize.setWidth(right);
            page->setFixedSize(m_pageSize);
        }
        page->setParent(m_clip);
        page->move(0, 0);
        page->show();
        setFixedHeight(m_pageSize.height());
        QObject::connect(m_more, &QToolButton::clicked, this, [this] { OpenPanel(); });
        m_panel->m_onHide = [this] { ReturnPage(); };
        Arrange();
    }
    ~CBarStrip() override { m_panel->m_onHide = nullptr; }

    QSize sizeHint() const override { return m_pageSize; }
    // As a tool bar does: room for the first controls and the overflow.
    QSize minimumSizeHint() const override
    {
        return {std::min(m_pageSize.width(), m_flow.NarrowestRow() + ButtonWidth()), m_pageSize.height()};
    }

    QAbstractButton* OverflowButton() const { return m_more; }
    void ClosePanel()
    {
        if (m_panel->isVisible())
            m_panel->close();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        ClosePanel();
        Arrange();
    }
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        ClosePanel();
    }

private:
    int ButtonWidth() const { return std::max(style()->pixelMetric(QStyle::PM_ToolBarExtensionExtent), 16); }

    void Arrange()
    {
        const int width = this->width();
        const bool fits = m_flow.Fits(width);
        const int shown = fits ? width : m_flow.CutAt(width - ButtonWidth());
        m_clip->setGeometry(0, 0, std::min(shown, m_pageSize.width()), m_pageSize.height());
        m_more->setGeometry(width - ButtonWidth(), 0, ButtonWidth(), m_pageSize.height());
        m_more->setVisible(!fits);
    }

    void OpenPanel()
    {
        if (!m_page || m_panel->isVisible())
            return;
        const int rowHeight = m_pageSize.height();
        const int rowWidth = std::max(width() - ButtonWidth(), m_flow.NarrowestRow());
        const CBarFlow::Wrapped wrapped = m_flow.Wrap(rowWidth, rowHeight);
        for (std::size_t i = 0; i < m_controls.size(); ++i)
            if (m_controls[i])
                m_controls[i]->move(wrapped.places[i].x, wrapped.places[i].y);
        const int frame = m_panel->frameWidth();
        m_page->setParent(m_panel);
        m_page->setFixedSize(rowWidth, wrapped.rows * rowHeight);
        m_page->move(frame, frame);
        m_page->show();
        m_panel->m_close->setGeometry(frame + rowWidth, frame, ButtonWidth(), rowHeight);
        const QSize size(rowWidth + ButtonWidth() + 2 * frame, wrapped.rows * rowHeight + 2 * frame);
        // Over the bar, its first row where the bar was; kept on the screen,
        // and opened upwards where it would run off the bottom.
        QPoint at = mapToGlobal(QPoint(-frame, -frame));
        if (const QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())));
            if (at.y() + size.height() > area.bottom() + 1)
                at.setY(std::max(area.top(), mapToGlobal(QPoint(0, height() + frame)).y() - size.height()));
        }
        m_panel->setGeometry(QRect(at, size));
        m_panel->show();
    }

    // The page goes back into the bar as laid out.
    void ReturnPage()
    {
        if (!m_page)
            return;
        for (std::size_t i = 0; i < m_controls.size(); ++i)
            if (m_controls[i])
                m_controls[i]->move(m_places[i]);
        m_page->setParent(m_clip);
        m_page->setFixedSize(m_pageSize);
        m_page->move(0, 0);
        m_page->show();
    }

    QPointer<QWidget> m_page;
    QSize m_pageSize;
    QWidget* m_clip;
    QToolButton* m_more;
    CBarPanel* m_panel;
    std::vector<QPointer<QWidget>> m_controls;
    std::vector<QPoint> m_places;
    CBarFlow m_flow;
};

CDialogBar::CDialogBar() = default;

CDialogBar::~CDialogBar()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, DWORD style, UINT id)
{
    auto* frame = dynamic_cast<CFrameWnd*>(parent);
    QMainWindow* main = frame ? frame->GetMainWindow() : nullptr;
    if (GetSafeHwnd() || !main || !DialogTemplateExists(templateId))
        return FALSE;
    auto* toolBar = new QToolBar(main);
    toolBar->setObjectName(QStringLiteral("Bar%1").arg(id));
    toolBar->setFloatable(false);
    toolBar->setAllowedAreas(Qt::TopToolBarArea);
    QWidget* page = BuildPageFromTemplate(templateId, toolBar);
    if (!page) {
        delete toolBar;
        return FALSE;
    }
    int width = 0;
    int height = 0;
    GetDialogTemplateSize(templateId, page, width, height);
    m_sizeTemplate = SIZE{width, height};
    page->setFixedSize(width, height);
    auto* strip = new CBarStrip(page, toolBar);
    toolBar->addWidget(strip);
    AttachWidget(page);
    if (!GetSafeHwnd()) {
        delete toolBar;
        return FALSE;
    }
    m_toolBar = toolBar;
    m_strip = strip;
    m_nBarID = id;
    main->addToolBar(AreaOf(style), toolBar);
    toolBar->setVisible(true);
    AttachToFrame(frame);
    return TRUE;
}

void CDialogBar::EnableDocking(DWORD sides)
{
    if (!m_toolBar)
        return;
    CFrameWnd* frame = GetDockingFrame();
    const DWORD allowed = sides & (frame ? frame->GetDockSides() : CBRS_ALIGN_ANY);
    m_toolBar->setAllowedAreas(AreasOf(allowed) | AreaOf(GetDockSide()));
    m_toolBar->setMovable(allowed != 0);
}

QAbstractButton* CDialogBar::GetOverflowButton() const
{
    return m_strip ? m_strip->OverflowButton() : nullptr;
}

QWidget* CDialogBar::GetDlgItem(int id) const
{
    return FindDialogControl(GetWidget(), id);
}

BOOL CDialogBar::IsBarVisible() const
{
    return m_toolBar && m_toolBar->isVisibleTo(m_toolBar->parentWidget()) ? TRUE : FALSE;
}

void CDialogBar::ShowBar(BOOL show)
{
    if (m_toolBar)
        m_toolBar->setVisible(show != FALSE);
}

DWORD CDialogBar::GetDockSide() const
{
    auto* main = m_toolBar ? qobject_cast<QMainWindow*>(m_toolBar->parentWidget()) : nullptr;
    return main ? SideOf(main->toolBarArea(m_toolBar)) : 0;
}

void CDialogBar::SetDockSide(DWORD side)
{
    auto* main = m_toolBar ? qobject_cast<QMainWindow*>(m_toolBar->parentWidget()) : nullptr;
    const Qt::ToolBarArea area = AreaOf(side);
    if (!main || !(m_toolBar->allowedAreas() & area) || main->toolBarArea(m_toolBar) == area)
        return;
    const bool visible = m_toolBar->isVisibleTo(main);
    main->addToolBar(area, m_toolBar);
    m_toolBar->setVisible(visible);
}

bool CDialogBar::AppendToDock(DWORD side, bool newRow)
{
    auto* main = m_toolBar ? qobject_cast<QMainWindow*>(m_toolBar->parentWidget()) : nullptr;
    const Qt::ToolBarArea area = AreaOf(side);
    if (!main || !(m_toolBar->allowedAreas() & area))
        return false;
    const bool visible = m_toolBar->isVisibleTo(main);
    if (newRow)
        main->addToolBarBreak(area);
    main->addToolBar(area, m_toolBar);
    m_toolBar->setVisible(visible);
    return true;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    QWidget* page = GetWidget();
    if (!page || !IsBarVisible())
        return;
    for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int id = GetDialogControlId(control);
        if (id <= 0)
            continue;
        // Only push buttons turn grey for want of a handler.
        const bool push = GetDialogControlKind(control) == DialogItemKind::Button;
        CControlCmdUI ui(control);
        ui.m_nID = static_cast<UINT>(id);
        ui.m_pOther = this;
        ui.DoUpdate(target, push && disableIfNoHandler);
    }
}

BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(static_cast<DWORD>(wParam)) != BN_CLICKED)
        return FALSE;
    // A click in the overflow acts as a menu item does: the pop-up goes
    // first, so that nothing the command opens sits under it.
    if (m_strip)
        m_strip->ClosePanel();
    if (CFrameWnd* frame = GetDockingFrame())
        frame->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}

void CDialogBar::OnDestroy()
{
    QToolBar* toolBar = m_toolBar.data();
    m_toolBar = nullptr;
    m_strip = nullptr;
    CControlBar::OnDestroy();
    if (toolBar)
        toolBar->deleteLater();
}
