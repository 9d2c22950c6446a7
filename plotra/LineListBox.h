#pragma once
// The list of line samples of the "Line Legend" property page: an
// owner-drawn list of fixed item height whose every item carries a record
// of its line's colour and width, drawn as a bar as high as the width in
// front of the item's text.

#include "platform/ui/ListBox.h"

#include <memory>
#include <vector>

class CLineListBox : public CListBox {
public:
    CLineListBox() = default;
    ~CLineListBox() override;

    // Adds the text with a new record; the item's index, or LB_ERR.
    int AddItem(const char* text, COLORREF color, int width);
    // 0 for an item without a record.
    COLORREF GetItemColor(int index) const;
    int GetItemWidth(int index) const;
    // Stored when the item has a record; the list repaints at once.
    void SetItemColor(int index, COLORREF color);
    void SetItemWidth(int index, int width);
    // Frees every record, then empties the list.
    void ResetContent() override;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    // The text height of the list's font.
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void OnDestroy() override;

private:
    struct Record {
        COLORREF color = 0;
        int width = 0;
    };
    // The record an item's data names, when it is one of this list's.
    Record* RecordOf(DWORD_PTR data) const;
    Record* RecordAt(int index) const { return RecordOf(GetItemData(index)); }
    void FreeRecords();

    // Owned here; the items' data point at them.
    std::vector<std::unique_ptr<Record>> m_records;
};
