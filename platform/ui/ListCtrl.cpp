#include "platform/ui/ListCtrl.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

// --- CListCtrl ---

CListCtrl::CListCtrl() : m_self(std::make_shared<CListCtrl*>(this)) {}

CListCtrl::~CListCtrl() = default;

int CListCtrl::InsertColumn(int column, const std::string& heading, int format, int width)
{
    if (column < 0)
        return -1;
    column = std::min(column, GetColumnCount());
    m_columns.insert(m_columns.begin() + column, Column{heading, format, width});
    for (auto& row : m_rows)
        row.insert(row.begin() + column, std::string());
    Changed(true);
    return column;
}

BOOL CListCtrl::DeleteColumn(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return FALSE;
    m_columns.erase(m_columns.begin() + column);
    for (auto& row : m_rows)
        row.erase(row.begin() + column);
    Changed(true);
    return TRUE;
}

BOOL CListCtrl::SetColumnHeading(int column, const std::string& heading)
{
    if (column < 0 || column >= GetColumnCount())
        return FALSE;
    if (m_columns[column].heading != heading) {
        m_columns[column].heading = heading;
        Changed(false);
    }
    return TRUE;
}

std::string CListCtrl::GetColumnHeading(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[column].heading : std::string();
}

int CListCtrl::GetColumnWidth(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[column].width : 0;
}

int CListCtrl::GetColumnFormat(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[column].format : LVCFMT_LEFT;
}

int CListCtrl::InsertItem(int row, const std::string& text)
{
    if (row < 0)
        return -1;
    row = std::min(row, GetItemCount());
    std::vector<std::string> texts(m_columns.size());
    if (!texts.empty())
        texts[0] = text;
    m_rows.insert(m_rows.begin() + row, std::move(texts));
    Changed(true);
    return row;
}

BOOL CListCtrl::DeleteAllItems()
{
    if (!m_rows.empty()) {
        m_rows.clear();
        Changed(true);
    }
    return TRUE;
}

BOOL CListCtrl::SetItemText(int row, int column, const std::string& text)
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return FALSE;
    std::string& cell = m_rows[row][column];
    if (cell != text) {
        cell = text;
        Changed(false);
    }
    return TRUE;
}

std::string CListCtrl::GetItemText(int row, int column) const
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return std::string();
    return m_rows[row][column];
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle)
{
    const DWORD before = m_dwExStyle;
    if (exStyle != before) {
        m_dwExStyle = exStyle;
        Changed(true);
    }
    return before;
}

void CListCtrl::SetChangeListener(ChangeListener listener)
{
    // A new listener starts from the list as it stands.
    m_listener = std::move(listener);
    m_bPending = false;
    m_bShapePending = false;
}

void CListCtrl::Changed(bool shape)
{
    m_bShapePending = m_bShapePending || shape;
    if (m_bPending)
        return;
    m_bPending = true;
    if (!m_listener || !QCoreApplication::instance())
        return;
    // One flush for every change until the event loop turns.
    std::weak_ptr<CListCtrl*> self = m_self;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
            if (auto list = self.lock())
                (*list)->FlushChanges();
        },
        Qt::QueuedConnection);
}

void CListCtrl::FlushChanges()
{
    if (!m_bPending)
        return;
    const bool shape = m_bShapePending;
    m_bPending = false;
    m_bShapePending = false;
    if (m_listener)
        m_listener(shape);
}

// --- CListView ---

class CListView::Model final : public QAbstractTableModel {
public:
    explicit Model(const CListCtrl& list, QObject* parent) : QAbstractTableModel(parent), m_list(list) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_list.GetItemCount(); }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : m_list.GetColumnCount();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromStdString(m_list.GetItemText(index.row(), index.column()));
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(Alignment(index.column()));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromStdString(m_list.GetColumnHeading(section));
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(Alignment(section));
        return {};
    }

    // The one signal of a batch: a reset when columns or rows came or went,
    // else the texts changed.
    void Refill(bool shapeChanged)
    {
        if (shapeChanged) {
            beginResetModel();
            endResetModel();
            return;
        }
        const int rows = m_list.GetItemCount();
        const int columns = m_list.GetColumnCount();
        if (columns > 0) {
            // Headings and texts: the view repaints header and cells alike.
            emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
            if (rows > 0)
                emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::DisplayRole});
        }
    }

private:
    Qt::Alignment Alignment(int column) const
    {
        switch (m_list.GetColumnFormat(column)) {
        case LVCFMT_RIGHT:
            return Qt::AlignRight | Qt::AlignVCenter;
        case LVCFMT_CENTER:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
        }
    }

    const CListCtrl& m_list;
};

CListView::CListView() = default;

CListView::~CListView()
{
    m_list.SetChangeListener(nullptr);
}

QTableView* CListView::GetTableView() const
{
    return GetWidget() ? m_pTable : nullptr;
}

QWidget* CListView::CreateViewWidget(QWidget* parent)
{
    QWidget* widget = CView::CreateViewWidget(parent);
    m_pTable = new QTableView(widget);
    m_pModel = new Model(m_list, m_pTable);
    m_pTable->setModel(m_pModel);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setWordWrap(false);
    m_pTable->verticalHeader()->hide();
    m_pTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pTable->verticalHeader()->setDefaultSectionSize(m_pTable->fontMetrics().height() + 4);
    m_pTable->horizontalHeader()->setHighlightSections(false);
    m_pTable->horizontalHeader()->setStretchLastSection(false);

    auto apply = [this](bool shapeChanged) {
        if (!m_pModel)
            return;
        m_pModel->Refill(shapeChanged);
        if (!shapeChanged)
            return;
        m_pTable->setShowGrid((m_list.GetExtendedStyle() & LVS_EX_GRIDLINES) != 0);
        // A column is at least as wide as its heading needs in this font.
        QHeaderView* header = m_pTable->horizontalHeader();
        for (int c = 0; c < m_list.GetColumnCount(); ++c)
            if (m_list.GetColumnWidth(c) >= 0)
                header->resizeSection(c, std::max(m_list.GetColumnWidth(c), header->sectionSizeHint(c)));
    };
    m_list.SetChangeListener(apply);
    apply(true);
    return widget;
}

void CListView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    if (m_pTable)
        m_pTable->setGeometry(0, 0, cx, cy);
}
