#include "platform/ui/ListBox.h"

#include <QFontInfo>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVariant>

#include <cstring>

namespace {

const char* const kSortedProperty = "ostrelListSorted";
const char* const kOwnerDrawProperty = "ostrelListOwnerDraw";
constexpr int kItemDataRole = Qt::UserRole;

// Hands the painting and measuring of a list's items to its CListBox while
// one is attached; the platform's own painting otherwise.
class OwnerDrawDelegate final : public QStyledItemDelegate {
public:
    explicit OwnerDrawDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    CListBox* m_owner = nullptr;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_owner) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        CDC dc;
        if (!dc.CreateOnPainter(painter, ScreenDeviceCaps()))
            return;
        LOGFONT lf;
        CFont font;
        if (m_owner->GetFont(&lf) && font.CreateFontIndirect(&lf))
            dc.SelectObject(&font);
        DRAWITEMSTRUCT dis;
        dis.CtlID = static_cast<UINT>(m_owner->GetDlgCtrlID());
        dis.itemID = static_cast<UINT>(index.row());
        const bool focus = (option.state & QStyle::State_HasFocus) != 0;
        dis.itemAction = ODA_DRAWENTIRE | (focus ? ODA_FOCUS : 0);
        if (option.state & QStyle::State_Selected)
            dis.itemState |= ODS_SELECTED;
        if (focus)
            dis.itemState |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            dis.itemState |= ODS_DISABLED;
        dis.hDC = dc.GetSafeHdc();
        const QRect r = option.rect;
        dis.rcItem = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        dis.itemData = static_cast<DWORD_PTR>(index.data(kItemDataRole).toULongLong());
        m_owner->DrawItem(&dis);
    }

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
        return QSize(option.rect.width(), static_cast<int>(mis.itemHeight));
    }
};

OwnerDrawDelegate* DelegateOf(const QListWidget* list)
{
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
        if (!DelegateOf(list))
            list->setItemDelegate(new OwnerDrawDelegate(list));
    }
}

bool IsListSorted(const QListWidget* list) { return list && list->property(kSortedProperty).toBool(); }

bool IsListOwnerDraw(const QListWidget* list) { return list && list->property(kOwnerDrawProperty).toBool(); }

CListBox::~CListBox()
{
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
        list->doItemsLayout();
    }
    // Told while the object is bound; the connection goes with the binding.
    m_destroyed = QObject::connect(list, &QObject::destroyed, [this] { OnDestroy(); });
}

void CListBox::OnDetaching()
{
    QListWidget* list = List();
    QObject::disconnect(m_destroyed);
    if (OwnerDrawDelegate* d = DelegateOf(list))
        d->m_owner = nullptr;
}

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
    if (index < 0)
        index = list->count();
    const QSignalBlocker block(list);
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(kItemDataRole, QVariant::fromValue<qulonglong>(0));
    list->insertItem(index, item);
    return index;
}

int CListBox::DeleteString(int index)
{
    QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    const QSignalBlocker block(list);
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

BOOL CListBox::GetFont(LOGFONT* font) const
{
    const QListWidget* list = List();
    if (!list || !font)
        return FALSE;
    const QFont f = list->font();
    *font = LOGFONT{};
    font->lfHeight = -QFontInfo(f).pixelSize();
    font->lfWeight = f.weight();
    const QByteArray face = f.family().toUtf8();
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
