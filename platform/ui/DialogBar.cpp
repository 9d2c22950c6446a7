#include "platform/ui/DialogBar.h"

#include "platform/ui/CmdTarget.h"
#include "platform/ui/DialogTemplate.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QToolBar>
#include <QWidget>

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

} // namespace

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
    toolBar->addWidget(page);
    AttachWidget(page);
    if (!GetSafeHwnd()) {
        delete toolBar;
        return FALSE;
    }
    m_toolBar = toolBar;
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
    if (CFrameWnd* frame = GetDockingFrame())
        frame->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}

void CDialogBar::OnDestroy()
{
    QToolBar* toolBar = m_toolBar.data();
    m_toolBar = nullptr;
    CControlBar::OnDestroy();
    if (toolBar)
        toolBar->deleteLater();
}
