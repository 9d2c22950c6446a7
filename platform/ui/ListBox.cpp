/*
 * Puts the list box calls on top of a QListWidget, which holds the entries, their item data and
 * their check states. SetListStyle and SetListCheckBoxes mark the widget through dynamic
 * properties and install a delegate; both belong before a CListBox is attached, because attaching
 * looks for that delegate and makes the object its owner. From then on the delegate turns each
 * paint and size request of the view into DrawItem and MeasureItem calls on the owner. Changes
 * made by code run with the widget's signals blocked, so that listeners hear of the user's actions
 * and not of the program's.
 */
#include "platform/ui/ListBox.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace {

// The marks sit on the widget itself, so a list keeps its style whether or not a CListBox is
// attached.
const char* const kSortedProperty = "ostrelListSorted";
const char* const kOwnerDrawProperty = "ostrelListOwnerDraw";
const char* const kCheckBoxesProperty = "ostrelListCheckBoxes";
constexpr int kItemDataRole = Qt::UserRole;
// Holds true for a disabled entry. An entry that never had the role set reads as false, so new
// entries start enabled.
constexpr int kDisabledRole = Qt::UserRole + 1;
constexpr int kCheckGap = 3;

bool HasBoxes(const QWidget* list) { return list && list->property(kCheckBoxesProperty).toBool(); }

// Where a check list draws the box of an entry.
QRect CheckBoxRect(const QWidget* list, const QRect& item)
{
    // The box is a square of the style's indicator width, centred vertically. For an item at (0,
    // 0) that is 20 high and a width of 13, it is 13 by 13 at left 2 and top (20 - 13) / 2 = 3.
    // Painting, measuring and hit testing all use this function, so the box drawn and the box
    // clicked stay the same.
    const int w = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
    return {item.left() + 2, item.top() + (item.height() - w) / 2, w, w};
}

// Hands the painting and measuring of a list's items to its CListBox while
// one is attached; the platform's own painting otherwise.
class OwnerDrawDelegate final : public QStyledItemDelegate {
public:
    explicit OwnerDrawDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    // Not owned. Set by OnAttached and cleared by OnDetaching; while it is null the base class
    // paints and measures.
    CListBox* m_owner = nullptr;

    void paint(QPainter* painter, const QStyleOptionViewItem& given, const QModelIndex& index) const override
    {
        QStyleOptionViewItem option = given;
        const bool itemEnabled = !index.data(kDisabledRole).toBool();
        // Entries are disabled one by one through the role, while the view's own state covers the
        // list as a whole, so the flag has to be taken out here for both the box and the text.
        if (!itemEnabled)
            option.state &= ~QStyle::State_Enabled;
        // The box is drawn before the owner is considered, so DrawItem gets a rectangle that
        // already excludes it.
        if (const auto* list = qobject_cast<const QWidget*>(parent()); HasBoxes(list)) {
            QStyleOptionButton box;
            box.rect = CheckBoxRect(list, option.rect);
            box.state = index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
            if (option.state & QStyle::State_Enabled)
                box.state |= QStyle::State_Enabled;
            // Clears the strip that the owner will not paint. QRect::right() is the last pixel
            // inside: with an item at left 0 and a box from 2 to 14, the width is 14 + 3 - 0 = 17,
            // which covers pixels 0 to 16, and the item's remaining area starts at 17.
            painter->fillRect(QRect(option.rect.left(), option.rect.top(), box.rect.right() + kCheckGap - option.rect.left(),
                                    option.rect.height()),
                              list->palette().color(QPalette::Base));
            list->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, list);
            option.rect.setLeft(box.rect.right() + kCheckGap);
            option.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        }
        if (!m_owner) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        CDC dc;
        if (!dc.CreateOnPainter(painter, ScreenDeviceCaps()))
            return;
        LOGFONT lf;
        CFont font;
        // Selects the list's font first, so an owner that sets none still draws in it.
        if (m_owner->GetFont(&lf) && font.CreateFontIndirect(&lf))
            dc.SelectObject(&font);
        DRAWITEMSTRUCT dis;
        dis.CtlID = static_cast<UINT>(m_owner->GetDlgCtrlID());
        dis.itemID = static_cast<UINT>(index.row());
        const bool focus = (option.state & QStyle::State_HasFocus) != 0;
        // Every request is a full redraw; focus is added as a flag and never sent as a separate
        // call.
        dis.itemAction = ODA_DRAWENTIRE | (focus ? ODA_FOCUS : 0);
        if (option.state & QStyle::State_Selected)
            dis.itemState |= ODS_SELECTED;
        if (focus)
            dis.itemState |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            dis.itemState |= ODS_DISABLED;
        dis.hDC = dc.GetSafeHdc();
        const QRect r = option.rect;
        // RECT excludes its right and bottom edges while QRect::right() and bottom() lie inside,
        // hence left plus width.
        dis.rcItem = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        dis.itemData = static_cast<DWORD_PTR>(index.data(kItemDataRole).toULongLong());
        m_owner->DrawItem(&dis);
    }

    // Asks the owner for a height, starting from the font's. The width is the one the view
    // offered, since MeasureItem's itemWidth is not read.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_owner)
            return QStyledItemDelegate::sizeHint(option, index);
        MEASUREITEMSTRUCT mis;
        mis.CtlID = static_cast<UINT>(m_owner->GetDlgCtrlID());
        mis.itemID = static_cast<UINT>(index.row());
        mis.itemHeight = static_cast<UINT>(QFontMetrics(option.font).height());
        mis.itemData = static_cast<DWORD_PTR>(index.data(kItemDataRole).toULongLong());
        m_owner->MeasureItem(&mis);
        int height = static_cast<int>(mis.itemHeight);
        // Keeps the row from cutting the box: a 13 pixel box needs at least 15, even if the owner
        // asked for 12. The 1 by 1 rectangle is a dummy, as only the width is used.
        if (const auto* list = qobject_cast<const QWidget*>(parent()); HasBoxes(list))
            height = std::max(height, CheckBoxRect(list, QRect(0, 0, 1, 1)).width() + 2);
        return QSize(option.rect.width(), height);
    }

    // The user's click on a check box, or the space bar, toggles it.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const auto* list = qobject_cast<const QWidget*>(parent());
        if (!HasBoxes(list))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // Returning true marks the event as handled, so neither a click nor the space bar changes
        // a disabled entry.
        if (index.data(kDisabledRole).toBool())
            return true;
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool onBox = CheckBoxRect(list, option.rect).contains(mouse->position().toPoint());
            // A double-click toggles nothing by itself; toggling is left to button releases. It
            // counts as handled only when it hits the box.
            if (event->type() == QEvent::MouseButtonDblClick)
                return onBox;
            toggle = onBox && mouse->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::KeyPress) {
            toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        }
        if (!toggle)
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // Goes through the model with signals unblocked, unlike SetCheck, so the user's toggle can
        // be heard as an item change.
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

OwnerDrawDelegate* DelegateOf(const QListWidget* list)
{
    // OwnerDrawDelegate has no Q_OBJECT macro, so qobject_cast cannot be used. Null also means
    // that the list still has another delegate.
    return list ? dynamic_cast<OwnerDrawDelegate*>(list->itemDelegate()) : nullptr;
}

} // namespace

void SetListStyle(QListWidget* list, bool sorted, bool ownerDraw)
{
    if (!list)
        return;
    list->setProperty(kSortedProperty, sorted);
    list->setProperty(kOwnerDrawProperty, ownerDraw);
    if (ownerDraw) {
        // Every item is as high as the one the owner measured.
        list->setUniformItemSizes(true);
        // A check list may have installed the delegate already; a second one would lose the owner
        // set on the first. The list is its parent and deletes it.
        if (!DelegateOf(list))
            list->setItemDelegate(new OwnerDrawDelegate(list));
    }
}

bool IsListSorted(const QListWidget* list) { return list && list->property(kSortedProperty).toBool(); }

// Call this before filling the list: InsertString makes an entry checkable only if the property is
// set by then.
void SetListCheckBoxes(QListWidget* list)
{
    if (!list)
        return;
    list->setProperty(kCheckBoxesProperty, true);
    list->setUniformItemSizes(true);
    if (!DelegateOf(list))
        list->setItemDelegate(new OwnerDrawDelegate(list));
}

CListBox::~CListBox()
{
    // Done here because a base destructor can no longer reach this class's override, and the
    // delegate and the connection would keep pointing at a dead object.
    if (m_control)
        OnDetaching();
}

bool CListBox::Accepts(const QWidget* control) const { return qobject_cast<const QListWidget*>(control) != nullptr; }

QListWidget* CListBox::List() const { return qobject_cast<QListWidget*>(m_control.data()); }

void CListBox::OnAttached()
{
    QListWidget* list = List();
    if (OwnerDrawDelegate* d = DelegateOf(list)) {
        d->m_owner = this;
        // Item heights now come from the owner's MeasureItem, so those laid out before are stale.
        list->doItemsLayout();
    }
    // Told while the object is bound; the connection goes with the binding.
    m_destroyed = QObject::connect(list, &QObject::destroyed, [this] { OnDestroy(); });
}

void CListBox::OnDetaching()
{
    QListWidget* list = List();
    // The lambda captures this, so the connection must not outlive the binding.
    QObject::disconnect(m_destroyed);
    if (OwnerDrawDelegate* d = DelegateOf(list))
        d->m_owner = nullptr;
}

// Appends, or in a sorted list scans for the first entry that compares greater, ignoring case.
// Equal texts keep their order of arrival: "b" added to "a", "B", "c" gets index 2. The scan
// relies on the entries already being in order, which InsertString does not check.
int CListBox::AddString(const std::string& text)
{
    QListWidget* list = List();
    if (!list)
        return LB_ERR;
    int index = list->count();
    if (IsListSorted(list)) {
        const QString q = QString::fromStdString(text);
        index = 0;
        while (index < list->count() && QString::compare(list->item(index)->text(), q, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    return InsertString(index, text);
}

int CListBox::InsertString(int index, const std::string& text)
{
    QListWidget* list = List();
    if (!list || index > list->count())
        return LB_ERR;
    // A negative index appends; one beyond the count was refused above, while one equal to the
    // count is a valid append.
    if (index < 0)
        index = list->count();
    // Blocks the widget's own signals, such as a change of the current row. The model is a
    // separate object, so the view still learns of the new item.
    const QSignalBlocker block(list);
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(kItemDataRole, QVariant::fromValue<qulonglong>(0));
    if (HasBoxes(list)) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    list->insertItem(index, item);
    return index;
}

int CListBox::DeleteString(int index)
{
    QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    const QSignalBlocker block(list);
    // takeItem removes the item and passes its ownership to the caller, so it must be deleted
    // here.
    delete list->takeItem(index);
    return list->count();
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
    const QListWidget* list = List();
    return list ? list->count() : 0;
}

int CListBox::GetCurSel() const
{
    const QListWidget* list = List();
    if (!list)
        return LB_ERR;
    // Reads the selection and not the current row, since Qt can have a current row while nothing
    // is selected.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? LB_ERR : list->row(selected.front());
}

int CListBox::SetCurSel(int index)
{
    QListWidget* list = List();
    if (!list)
        return LB_ERR;
    const QSignalBlocker block(list);
    // Clears both the selection and the current row, so no entry remains as the starting point for
    // the keyboard.
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return LB_ERR;
    }
    list->setCurrentRow(index);
    list->item(index)->setSelected(true);
    list->scrollToItem(list->item(index));
    return index;
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    const QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return static_cast<DWORD_PTR>(LB_ERR);
    return static_cast<DWORD_PTR>(list->item(index)->data(kItemDataRole).toULongLong());
}

int CListBox::SetItemData(int index, DWORD_PTR data)
{
    QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    const QSignalBlocker block(list);
    // Stored as qulonglong, the type that GetItemData and the delegate read back, so a
    // pointer-sized value survives whole.
    list->item(index)->setData(kItemDataRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

std::string CListBox::GetText(int index) const
{
    const QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return {};
    return list->item(index)->text().toStdString();
}

int CListBox::GetItemRect(int index, RECT* rect) const
{
    const QListWidget* list = List();
    if (!list || !rect || index < 0 || index >= list->count())
        return LB_ERR;
    // The rectangle is in viewport coordinates and moves with scrolling. Its right and bottom are
    // exclusive: left 0 and width 100 give right 100.
    const QRect r = list->visualItemRect(list->item(index));
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return 0;
}

BOOL CListBox::GetFont(LOGFONT* font) const
{
    const QListWidget* list = List();
    if (!list || !font)
        return FALSE;
    const QFont f = list->font();
    *font = LOGFONT{};
    // QFontInfo gives the pixel size actually in use, whereas QFont::pixelSize() is -1 for a font
    // set in points. A 13 pixel font yields -13.
    font->lfHeight = -QFontInfo(f).pixelSize();
    font->lfWeight = f.weight();
    const QByteArray face = f.family().toUtf8();
    // The structure was zeroed above and at most LF_FACESIZE - 1 bytes are copied, so the name
    // always ends in a zero.
    std::strncpy(font->lfFaceName, face.constData(), LF_FACESIZE - 1);
    return TRUE;
}

void CListBox::Invalidate(BOOL)
{
    if (QListWidget* list = List())
        list->viewport()->update();
}

void CListBox::UpdateWindow()
{
    if (QListWidget* list = List())
        list->viewport()->repaint();
}

// --- CCheckListBox ---

int CCheckListBox::GetCheck(int index) const
{
    const QListWidget* list = qobject_cast<const QListWidget*>(GetControl());
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    return list->item(index)->checkState() == Qt::Checked ? BST_CHECKED : BST_UNCHECKED;
}

void CCheckListBox::SetCheck(int index, int check)
{
    auto* list = qobject_cast<QListWidget*>(GetControl());
    if (!list || index < 0 || index >= list->count())
        return;
    const QSignalBlocker block(list);
    // Any value other than BST_CHECKED clears the box.
    list->item(index)->setCheckState(check == BST_CHECKED ? Qt::Checked : Qt::Unchecked);
    list->viewport()->update();
}

void CCheckListBox::Enable(int index, BOOL enabled)
{
    auto* list = qobject_cast<QListWidget*>(GetControl());
    if (!list || index < 0 || index >= list->count())
        return;
    const QSignalBlocker block(list);
    // Stores the inverse and leaves the item's flags alone, so a disabled entry can still be
    // selected; only its drawing and its toggling change.
    list->item(index)->setData(kDisabledRole, !enabled);
    list->viewport()->update();
}

BOOL CCheckListBox::IsEnabled(int index) const
{
    const QListWidget* list = qobject_cast<const QListWidget*>(GetControl());
    if (!list || index < 0 || index >= list->count())
        return FALSE;
    return list->item(index)->data(kDisabledRole).toBool() ? FALSE : TRUE;
}
