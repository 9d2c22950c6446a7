/*
 * Builds a QToolBar whose buttons send commands to the parent window. Images are collected in
 * m_images first, because AddButtons accepts only image indices that exist by then. Each button or
 * separator adds one entry to both m_buttons and m_actions, so one index serves both lists. A
 * click runs PressButton with that index, which sends WM_COMMAND to the parent.
 */
#include "platform/ui/ToolBarCtrl.h"

#include "platform/ui/Desktop.h"

#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

CToolBarCtrl::CToolBarCtrl() = default;
CToolBarCtrl::~CToolBarCtrl() = default;

BOOL CToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    QWidget* parentWidget = parent ? parent->GetWidget() : nullptr;
    // Works once per object, and only under a parent that has a widget.
    if (GetSafeHwnd() || !parentWidget)
        return FALSE;
    auto* bar = new QToolBar(parentWidget);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 15));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The button face under the buttons, whatever the style paints.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    palette.setColor(QPalette::Window, QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
    bar->setPalette(palette);
    CREATESTRUCT cs;
    cs.hwndParent = parent->GetSafeHwnd();
    cs.x = rect.left;
    cs.y = rect.top;
    // The rectangle gives edges while the creation data takes sizes: left 10 and right 110 make a
    // width of 100.
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = style | WS_CHILD;
    SetDlgCtrlID(id);
    return CreateChildWidget(bar, cs);
}

QToolBar* CToolBarCtrl::Bar() const { return qobject_cast<QToolBar*>(GetWidget()); }

int CToolBarCtrl::AddBitmap(int count, const QPixmap& strip, int imageWidth)
{
    // A strip 64 wide holds four images of 16; asking for five needs 80 and is refused before
    // anything is added.
    if (count <= 0 || imageWidth <= 0 || strip.isNull() || strip.width() < count * imageWidth)
        return -1;
    // Images are appended, so the old size is the first new index: with 15 images present the
    // result is 15, and a button's iBitmap must count from there.
    const int first = static_cast<int>(m_images.size());
    for (int i = 0; i < count; ++i)
        m_images.push_back(strip.copy(i * imageWidth, 0, imageWidth, strip.height()));
    return first;
}

int CToolBarCtrl::AddStandardBitmap()
{
    // The standard strip's images in their order (cut, copy, paste, undo,
    // redo, delete, new, open, save, print preview, properties, help,
    // find, replace, print), from the style's icons.
    static const QStyle::StandardPixmap kStandard[kStandardImages] = {
        QStyle::SP_DialogDiscardButton, QStyle::SP_FileIcon,          QStyle::SP_DialogApplyButton,
        QStyle::SP_ArrowBack,           QStyle::SP_ArrowForward,      QStyle::SP_TrashIcon,
        QStyle::SP_FileIcon,            QStyle::SP_DialogOpenButton,  QStyle::SP_DialogSaveButton,
        QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogHelpButton,
        QStyle::SP_FileDialogContentsView, QStyle::SP_BrowserReload, QStyle::SP_ComputerIcon};
    QStyle* style = QApplication::style();
    if (!style)
        return -1;
    // The STD_ constants are offsets from this result: if it is 4, the STD_PROPERTIES image is at
    // 4 + 10 = 14.
    const int first = static_cast<int>(m_images.size());
    for (QStyle::StandardPixmap which : kStandard)
        m_images.push_back(style->standardIcon(which).pixmap(16, 15));
    return first;
}

BOOL CToolBarCtrl::AddButtons(int count, const TBBUTTON* buttons)
{
    QToolBar* bar = Bar();
    if (!bar || count < 0 || (count > 0 && !buttons))
        return FALSE;
    // All buttons are checked before the first is added, so a bad image index leaves the bar as it
    // was. Separators have no image and their iBitmap is ignored.
    for (int i = 0; i < count; ++i)
        if (!(buttons[i].fsStyle & TBSTYLE_SEP) &&
            (buttons[i].iBitmap < 0 || buttons[i].iBitmap >= static_cast<int>(m_images.size())))
            return FALSE;
    for (int i = 0; i < count; ++i) {
        const TBBUTTON& b = buttons[i];
        m_buttons.push_back(b);
        if (b.fsStyle & TBSTYLE_SEP) {
            // Separators take a place in both lists too, which keeps the indices of later buttons
            // aligned.
            m_actions.push_back(bar->addSeparator());
            continue;
        }
        QAction* action = bar->addAction(QIcon(m_images[b.iBitmap]), QString());
        action->setEnabled((b.fsState & TBSTATE_ENABLED) != 0);
        // The tip is asked for once, here; a later change in what GetInfoTip returns does not
        // reach buttons already added.
        action->setToolTip(QString::fromStdString(GetInfoTip(b.idCommand)));
        // The click handler keeps the index rather than a pointer into m_buttons, whose elements
        // move when the vector grows. Entries are only appended, so the index stays right.
        const int index = static_cast<int>(m_buttons.size()) - 1;
        QObject::connect(action, &QAction::triggered, [this, index] { PressButton(index); });
        m_actions.push_back(action);
    }
    return TRUE;
}

int CToolBarCtrl::GetButtonCount() const { return static_cast<int>(m_buttons.size()); }

BOOL CToolBarCtrl::GetButton(int index, TBBUTTON* button) const
{
    if (!button || index < 0 || index >= GetButtonCount())
        return FALSE;
    *button = m_buttons[index];
    return TRUE;
}

std::string CToolBarCtrl::GetButtonTip(int index) const
{
    if (index < 0 || index >= GetButtonCount())
        return {};
    return m_actions[index]->toolTip().toStdString();
}

void CToolBarCtrl::AutoSize()
{
    QToolBar* bar = Bar();
    if (!bar || !bar->parentWidget())
        return;
    // Takes the parent's width at the time of the call, so a parent that changes size needs
    // another call.
    bar->setGeometry(0, 0, bar->parentWidget()->width(), bar->sizeHint().height());
}

void CToolBarCtrl::PressButton(int index)
{
    // The same checks hold for direct calls as for clicks: a bad index, a separator or a button
    // added without TBSTATE_ENABLED sends nothing.
    if (index < 0 || index >= GetButtonCount() || (m_buttons[index].fsStyle & TBSTYLE_SEP) ||
        !(m_buttons[index].fsState & TBSTATE_ENABLED))
        return;
    QWidget* bar = GetWidget();
    // The receiver is looked up from the Qt parent at each press; if no CWnd belongs to it, the
    // command is dropped. LPARAM carries this control's handle.
    if (CWnd* parent = bar ? CWnd::FromWidget(bar->parentWidget()) : nullptr)
        parent->SendMessage(WM_COMMAND, static_cast<WPARAM>(m_buttons[index].idCommand),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

std::string CToolBarCtrl::GetInfoTip(UINT) { return {}; }
