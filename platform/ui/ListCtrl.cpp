/*
 * Keeps a table of texts and shows it in a QTableView, collecting changes so that the view updates
 * in batches. Each edit of CListCtrl that alters something ends in Changed, which queues one flush
 * on the event loop; FlushChanges then hands the batch to the listener. CListView registers that
 * listener and passes the batch to its Model, which keeps no texts and reads them from the list on
 * demand. A change of shape (columns, rows or style) outranks single cells and headings, and makes
 * the view reread everything.
 */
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
    // An index past the end appends: with two columns, 7 becomes 2.
    column = std::min(column, GetColumnCount());
    m_columns.insert(m_columns.begin() + column, Column{heading, format, width});
    // Every row holds exactly one text per column. The bounds checks of SetItemText and
    // GetItemText rest on this, so rows must change together with m_columns.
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
        // Lists a heading once per batch, however often it is rewritten.
        if (std::find(m_changedHeadings.begin(), m_changedHeadings.end(), column) == m_changedHeadings.end())
            m_changedHeadings.push_back(column);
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
    // The row gets a text for each column, with the given one in the first. Without columns the
    // text is dropped but the row still counts, and later InsertColumn calls fill it with empty
    // texts.
    std::vector<std::string> texts(m_columns.size());
    if (!texts.empty())
        texts[0] = text;
    m_rows.insert(m_rows.begin() + row, std::move(texts));
    Changed(true);
    return row;
}

BOOL CListCtrl::DeleteAllItems()
{
    // Clearing an empty list changes nothing and so causes no repaint.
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
    // Writing the same text again records nothing, which is what keeps a refill from repainting
    // unchanged cells.
    if (cell != text) {
        cell = text;
        CellChanged(row, column);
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
        // Reported as a shape change because the view applies the grid style only for those.
        Changed(true);
    }
    return before;
}

void CListCtrl::SetChangeListener(ChangeListener listener)
{
    // A new listener starts from the list as it stands.
    m_listener = std::move(listener);
    // Also needed for later changes to arrive: a list filled without a listener has m_bPending set
    // with no flush queued, and Changed would return early for as long as it stayed set.
    ClearPending();
}

void CListCtrl::ClearPending()
{
    m_bPending = false;
    m_bShapePending = false;
    m_changedCells.clear();
    m_changedHeadings.clear();
}

void CListCtrl::CellChanged(int row, int column)
{
    if (!m_bShapePending) {
        // The grid of marks matches the present rows and columns. It cannot go stale, since any
        // change of shape empties it through Changed.
        if (m_changedCells.empty())
            m_changedCells.assign(m_rows.size(), std::vector<bool>(m_columns.size(), false));
        m_changedCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = true;
    }
    Changed(false);
}

// Turns the marks into rectangles, row by row. If columns 1 and 2 changed in rows 0 and 1, and
// column 0 in row 2, row 0 opens a block for columns 1 to 2, row 1 extends it, and row 2 closes it
// and opens its own. The result is rows 0 to 1 with columns 1 to 2, and row 2 with column 0.
std::vector<CListCtrl::CellBlock> CListCtrl::ChangedBlocks() const
{
    std::vector<CellBlock> blocks;
    std::vector<CellBlock> open; // of the rows above, still growing
    std::vector<CellBlock> runs;
    for (std::size_t r = 0; r < m_changedCells.size(); ++r) {
        const std::vector<bool>& changed = m_changedCells[r];
        const int row = static_cast<int>(r);
        runs.clear();
        for (int c = 0; c < static_cast<int>(changed.size()); ++c) {
            if (!changed[static_cast<std::size_t>(c)])
                continue;
            // Extends the last run when this column directly follows it; a gap starts a new run.
            if (!runs.empty() && runs.back().lastColumn == c - 1)
                runs.back().lastColumn = c;
            else
                runs.push_back(CellBlock{row, row, c, c});
        }
        // Blocks grow only if all runs of the row match the open ones. One differing run closes
        // them all, and so does a row without changes, whose runs are empty.
        const bool same = runs.size() == open.size() &&
                          std::equal(runs.begin(), runs.end(), open.begin(), [](const CellBlock& a, const CellBlock& b) {
                              return a.firstColumn == b.firstColumn && a.lastColumn == b.lastColumn;
                          });
        if (same) {
            for (CellBlock& block : open)
                block.lastRow = row;
        } else {
            blocks.insert(blocks.end(), open.begin(), open.end());
            open = runs;
        }
    }
    // Blocks that reach down to the last row are still open when the loop ends.
    blocks.insert(blocks.end(), open.begin(), open.end());
    return blocks;
}

void CListCtrl::Changed(bool shape)
{
    if (shape) {
        // The whole list is shown anew: single cells no longer matter.
        m_changedCells.clear();
        m_changedHeadings.clear();
    }
    // Once set, the shape flag lasts for the whole batch, so a later cell change cannot downgrade
    // it.
    m_bShapePending = m_bShapePending || shape;
    if (m_bPending)
        return;
    m_bPending = true;
    if (!m_listener || !QCoreApplication::instance())
        return;
    // One flush for every change until the event loop turns.
    std::weak_ptr<CListCtrl*> self = m_self;
    // Queued and not called directly, so that the code filling the list finishes first. The weak
    // pointer is checked when the call runs, as the list may be gone by then.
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
    // A flush made by hand, or a new listener, may have emptied the batch before the queued call
    // arrives.
    if (!m_bPending)
        return;
    Changes changes;
    changes.shape = m_bShapePending;
    if (!changes.shape) {
        changes.cells = ChangedBlocks();
        changes.headings = std::move(m_changedHeadings);
    }
    // Cleared before the listener runs, so a change the listener itself makes starts a new batch
    // with its own flush and is not wiped out afterwards.
    ClearPending();
    if (m_listener)
        m_listener(changes);
}

// --- CListView ---

class CListView::Model final : public QAbstractTableModel {
public:
    explicit Model(const CListCtrl& list, QObject* parent) : QAbstractTableModel(parent), m_list(list) {}

    // Cells have no children, so a valid parent must report 0; Qt expects this of table models.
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

    // A reset when columns or rows came or went; else signals for the
    // headings and blocks of cells whose texts changed, so that the view
    // lays out and repaints only those.
    void Refill(const CListCtrl::Changes& changes)
    {
        if (changes.shape) {
            // The pair encloses no work because the list already holds its new contents. It makes
            // attached views drop their indexes and read everything again.
            beginResetModel();
            endResetModel();
            return;
        }
        for (int column : changes.headings)
            emit headerDataChanged(Qt::Horizontal, column, column);
        // The row and column numbers still fit, since a batch with a change of shape carries no
        // cells. Naming the role tells views that only texts changed.
        for (const CListCtrl::CellBlock& b : changes.cells)
            emit dataChanged(index(b.firstRow, b.firstColumn), index(b.lastRow, b.lastColumn), {Qt::DisplayRole});
    }

private:
    Qt::Alignment Alignment(int column) const
    {
        switch (m_list.GetColumnFormat(column)) {
        case LVCFMT_RIGHT:
            return Qt::AlignRight | Qt::AlignVCenter;
        case LVCFMT_CENTER:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        // Also covers an unknown format and a column that does not exist, for which
        // GetColumnFormat returns LVCFMT_LEFT.
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
        }
    }

    const CListCtrl& m_list;
};

CListView::CListView() = default;

CListView::~CListView()
{
    // The listener captures this, so it is dropped before the view's members are destroyed.
    m_list.SetChangeListener(nullptr);
}

QTableView* CListView::GetTableView() const
{
    // Goes by GetWidget() and not by the stored pointer alone, so the table is handed out only
    // while the view has a widget.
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
    // All rows share one height taken from the font, so no row is measured by its contents: a font
    // height of 16 gives rows of 20.
    m_pTable->verticalHeader()->setDefaultSectionSize(m_pTable->fontMetrics().height() + 4);
    m_pTable->horizontalHeader()->setHighlightSections(false);
    m_pTable->horizontalHeader()->setStretchLastSection(false);

    auto apply = [this](const CListCtrl::Changes& changes) {
        if (!m_pModel)
            return;
        m_pModel->Refill(changes);
        // Changes of text stop here, so column widths the user dragged survive them; a change of
        // shape sets the widths again.
        if (!changes.shape)
            return;
        m_pTable->setShowGrid((m_list.GetExtendedStyle() & LVS_EX_GRIDLINES) != 0);
        // A column is at least as wide as its heading needs in this font.
        QHeaderView* header = m_pTable->horizontalHeader();
        for (int c = 0; c < m_list.GetColumnCount(); ++c)
            if (m_list.GetColumnWidth(c) >= 0)
                header->resizeSection(c, std::max(m_list.GetColumnWidth(c), header->sectionSizeHint(c)));
    };
    m_list.SetChangeListener(apply);
    // Registering the listener discarded what was pending, so the texts, grid and widths already
    // in the list are applied once by hand.
    apply(CListCtrl::Changes{true, {}, {}});
    return widget;
}

void CListView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    // The table is null until CreateViewWidget has made it, and a size may arrive earlier. No
    // layout is set up there, so the table is stretched over the view here.
    if (m_pTable)
        m_pTable->setGeometry(0, 0, cx, cy);
}
