#include "platform/ui/ListBox.h"

#include "platform/ui/DC.h"
#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>

namespace {

const char* const kDrawerProperty = "ostrelListDrawer";
const char* const kCheckListProperty = "ostrelCheckList";
constexpr int kItemDataRole = Qt::UserRole;
constexpr int kDisabledRole = Qt::UserRole + 1;
constexpr int kCheckGap = 3;

CListBox* DrawerOf(const QWidget* list)
{
    return list ? reinterpret_cast<CListBox*>(list->property(kDrawerProperty).value<quintptr>()) : nullptr;
}

bool IsCheckList(const QWidget* list)
{
    return list && list->property(kCheckListProperty).toBool();
}

LOGFONT LogFontOf(const QFont& font)
{
    LOGFONT lf;
    lf.lfHeight = -std::max(1, font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize());
    lf.lfWeight = font.weight() >= QFont::Bold ? FW_BOLD : FW_NORMAL;
    const QByteArray face = font.family().toUtf8();
    std::strncpy(lf.lfFaceName, face.constData(), LF_FACESIZE - 1);
    return lf;
}

int IndicatorWidth(const QWidget* list)
{
    return list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
}

// Draws each entry through the object bound to the list, after the check
// box of a check list; user clicks on that box and the space bar toggle it.
class OwnerDrawDelegate final : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(QListWidget* list, std::function<void(UINT)> notify)
        : QStyledItemDelegate(list), m_list(list), m_notify(std::move(notify))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QRect textRect = option.rect;
        const bool itemEnabled = !index.data(kDisabledRole).toBool();
        if (IsCheckList(m_list)) {
            QStyleOptionButton box;
            box.rect = CheckRect(option.rect);
            box.state = (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
            if (m_list->isEnabled() && itemEnabled)
                box.state |= QStyle::State_Enabled;
            painter->fillRect(QRect(option.rect.left(), option.rect.top(), box.rect.right() + kCheckGap - option.rect.left(),
                                    option.rect.height()),
                              m_list->palette().color(QPalette::Base));
            m_list->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, m_list);
            textRect.setLeft(box.rect.right() + kCheckGap);
        }
        DRAWITEMSTRUCT draw;
        draw.CtlID = GetDialogControlId(m_list);
        draw.itemID = index.row();
        draw.itemAction = ODA_DRAWENTIRE;
        if (option.state & QStyle::State_Selected)
            draw.itemState |= ODS_SELECTED;
        if (!(option.state & QStyle::State_Enabled) || !itemEnabled)
            draw.itemState |= ODS_DISABLED;
        if (option.state & QStyle::State_HasFocus)
            draw.itemState |= ODS_FOCUS;
        draw.rcItem = RECT{textRect.left(), textRect.top(), textRect.right() + 1, textRect.bottom() + 1};
        draw.itemData = static_cast<DWORD_PTR>(index.data(kItemDataRole).toULongLong());
        painter->save();
        CDC dc;
        dc.CreateOnPainter(painter, ScreenDeviceCaps());
        CFont font;
        const LOGFONT lf = LogFontOf(m_list->font());
        font.CreateFontIndirect(&lf);
        CFont* old = dc.SelectObject(&font);
        draw.pDC = &dc;
        if (CListBox* drawer = DrawerOf(m_list))
            drawer->DrawItem(&draw);
        else
            CListBox().DrawItem(&draw);
        dc.SelectObject(old);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        MEASUREITEMSTRUCT measure;
        measure.CtlID = GetDialogControlId(m_list);
        measure.itemID = index.row();
        measure.itemHeight = static_cast<UINT>(m_list->fontMetrics().height());
        if (CListBox* drawer = DrawerOf(m_list))
            drawer->MeasureItem(&measure);
        int height = static_cast<int>(measure.itemHeight);
        if (IsCheckList(m_list))
            height = std::max(height, IndicatorWidth(m_list) + 2);
        return {option.rect.width(), std::max(height, 1)};
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (!IsCheckList(m_list) || index.data(kDisabledRole).toBool())
            return false;
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            toggle = mouse->button() == Qt::LeftButton && CheckRect(option.rect).contains(mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            return CheckRect(option.rect).contains(mouse->position().toPoint());
        } else if (event->type() == QEvent::KeyPress) {
            toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        }
        if (!toggle)
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        if (m_notify)
            m_notify(CLBN_CHKCHANGE);
        return true;
    }

private:
    QRect CheckRect(const QRect& item) const
    {
        const int w = IndicatorWidth(m_list);
        return {item.left() + 2, item.top() + (item.height() - w) / 2, w, w};
    }

    QListWidget* m_list;
    std::function<void(UINT)> m_notify;
};

QString ToQ(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

QWidget* MakeListBoxControl(QWidget* owner, DWORD style, std::function<void(UINT)> notify)
{
    auto* list = new QListWidget(owner);
    list->setProperty(kCheckListProperty, (style & CTL_CHECKLIST) != 0);
    list->setSelectionMode((style & CTL_NOSELECT) ? QAbstractItemView::NoSelection
                                                  : QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setItemDelegate(new OwnerDrawDelegate(list, notify));
    // Code changes the selection with the signals blocked, so this is the user.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [notify](int) {
        if (notify)
            notify(LBN_SELCHANGE);
    });
    return list;
}

// --- CListBox ---

CListBox::~CListBox() { Release(); }

bool CListBox::Accepts(const QWidget* control) const { return qobject_cast<const QListWidget*>(control) != nullptr; }

QListWidget* CListBox::List() const { return qobject_cast<QListWidget*>(m_control.data()); }

BOOL CListBox::Attach(QWidget* control)
{
    if (!CControlWnd::Attach(control))
        return FALSE;
    control->setProperty(kDrawerProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    if (QListWidget* list = List())
        list->doItemsLayout();
    return TRUE;
}

QWidget* CListBox::Detach()
{
    Release();
    return CControlWnd::Detach();
}

void CListBox::Release()
{
    if (m_control && DrawerOf(m_control.data()) == this)
        m_control->setProperty(kDrawerProperty, QVariant());
}

int CListBox::AddString(const std::string& text)
{
    QListWidget* list = List();
    if (!list)
        return LB_ERR;
    auto* item = new QListWidgetItem(ToQ(text));
    if (IsCheckList(list)) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    const QSignalBlocker block(list);
    list->addItem(item);
    return list->count() - 1;
}

void CListBox::ResetContent()
{
    if (QListWidget* list = List()) {
        const QSignalBlocker block(list);
        list->clear();
    }
}

int CListBox::GetCount() const
{
    QListWidget* list = List();
    return list ? list->count() : 0;
}

int CListBox::GetCurSel() const
{
    QListWidget* list = List();
    if (!list || list->selectionMode() == QAbstractItemView::NoSelection)
        return LB_ERR;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? LB_ERR : list->row(selected.front());
}

int CListBox::SetCurSel(int index)
{
    QListWidget* list = List();
    if (!list)
        return LB_ERR;
    const QSignalBlocker block(list);
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return index == -1 ? 0 : LB_ERR;
    }
    list->setCurrentRow(index);
    if (QListWidgetItem* item = list->item(index))
        item->setSelected(true);
    return index;
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    QListWidget* list = List();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    return item ? static_cast<DWORD_PTR>(item->data(kItemDataRole).toULongLong()) : static_cast<DWORD_PTR>(LB_ERR);
}

int CListBox::SetItemData(int index, DWORD_PTR data)
{
    QListWidget* list = List();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (!item)
        return LB_ERR;
    item->setData(kItemDataRole, QVariant::fromValue(static_cast<qulonglong>(data)));
    return 0;
}

std::string CListBox::GetText(int index) const
{
    QListWidget* list = List();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

int CListBox::GetItemRect(int index, RECT* rect) const
{
    QListWidget* list = List();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (!item || !rect)
        return LB_ERR;
    const QRect r = list->visualItemRect(item);
    *rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return 0;
}

void CListBox::RedrawItems()
{
    if (QListWidget* list = List())
        list->viewport()->repaint();
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT draw)
{
    CDC* dc = draw->pDC;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    dc->FillSolidRect(&draw->rcItem, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const COLORREF oldText = dc->SetTextColor(
        (draw->itemState & ODS_DISABLED) ? RGB(0x80, 0x80, 0x80) : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->TextOut(draw->rcItem.left + 2, draw->rcItem.top, GetText(draw->itemID));
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// --- CCheckListBox ---

int CCheckListBox::GetCheck(int index) const
{
    QListWidget* list = List();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (!item)
        return LB_ERR;
    return item->checkState() == Qt::Checked ? BST_CHECKED : BST_UNCHECKED;
}

void CCheckListBox::SetCheck(int index, int check)
{
    QListWidget* list = List();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (!item)
        return;
    const QSignalBlocker block(list);
    item->setCheckState(check == BST_CHECKED ? Qt::Checked : Qt::Unchecked);
}

void CCheckListBox::Enable(int index, BOOL enabled)
{
    QListWidget* list = List();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (item)
        item->setData(kDisabledRole, !enabled);
}

BOOL CCheckListBox::IsEnabled(int index) const
{
    QListWidget* list = List();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    return item && !item->data(kDisabledRole).toBool() ? TRUE : FALSE;
}

int CCheckListBox::CalcMinimumItemHeight() const
{
    QListWidget* list = List();
    return list ? list->fontMetrics().height() : 0;
}
