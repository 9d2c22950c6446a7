#pragma once
// The report-style list: columns with headings and widths, rows of texts.
// CListCtrl holds the texts and can be filled without a window; CListView
// shows them in a view. Whatever a fill changes reaches the screen when the
// event loop turns, as one batch naming the cells and headings whose texts
// changed, so a list refilled cell by cell redraws once and only where its
// texts differ.

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTableView;

// Column alignments.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

// Extended styles.
constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;

class CListCtrl {
public:
    CListCtrl();
    ~CListCtrl();
    CListCtrl(const CListCtrl&) = delete;
    CListCtrl& operator=(const CListCtrl&) = delete;

    // The index the column got (at most the column count), -1 for a
    // negative index. Rows get an empty text in it.
    int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT, int width = -1);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    BOOL SetColumnHeading(int column, const std::string& heading);
    std::string GetColumnHeading(int column) const;
    int GetColumnWidth(int column) const;
    int GetColumnFormat(int column) const;

    // The index the row got, -1 for a negative index.
    int InsertItem(int row, const std::string& text);
    BOOL DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    // FALSE for a row or column that does not exist.
    BOOL SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column) const;

    DWORD GetExtendedStyle() const { return m_dwExStyle; }
    // Returns the style before.
    DWORD SetExtendedStyle(DWORD exStyle);

    // One batch of changes. When columns or rows came or went (or the style
    // changed) only `shape` counts; else the cells and headings whose texts
    // changed, cells as rectangles of rows and columns.
    struct CellBlock {
        int firstRow, lastRow, firstColumn, lastColumn;
    };
    struct Changes {
        bool shape = false;
        std::vector<CellBlock> cells;
        std::vector<int> headings;
    };
    // What the list's window hears: once after every batch of changes. At
    // most one listener.
    using ChangeListener = std::function<void(const Changes&)>;
    void SetChangeListener(ChangeListener listener);
    // Tells the listener now what changed since it last heard.
    void FlushChanges();

private:
    struct Column {
        std::string heading;
        int format;
        int width;
    };

    void Changed(bool shape);
    void CellChanged(int row, int column);
    // The changed cells of the batch, each row's runs of columns joined
    // with those of the rows below that have the same runs.
    std::vector<CellBlock> ChangedBlocks() const;
    void ClearPending();

    std::vector<Column> m_columns;
    std::vector<std::vector<std::string>> m_rows;
    DWORD m_dwExStyle = 0;
    ChangeListener m_listener;
    bool m_bPending = false;
    bool m_bShapePending = false;
    // Per row, per column: the text changed in this batch. Sized on the
    // first changed cell, kept empty while the shape is pending.
    std::vector<std::vector<bool>> m_changedCells;
    std::vector<int> m_changedHeadings;
    // Alive while the list exists, so that a flush queued after it is gone
    // does nothing.
    std::shared_ptr<CListCtrl*> m_self;
};

// A view whose face is a report-style list of its own CListCtrl. Columns
// take their widths, widened where the heading needs more in the font shown.
class CListView : public CView {
public:
    CListView();
    ~CListView() override;

    CListCtrl& GetListCtrl() { return m_list; }
    const CListCtrl& GetListCtrl() const { return m_list; }
    // The table that shows the list; null without a window.
    QTableView* GetTableView() const;

protected:
    QWidget* CreateViewWidget(QWidget* parent) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    class Model;

    CListCtrl m_list;
    QTableView* m_pTable = nullptr;
    Model* m_pModel = nullptr;
};
