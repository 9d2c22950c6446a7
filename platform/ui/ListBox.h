#pragma once
// List boxes of a dialog whose entries their owner draws: each entry has a
// text, item data and, in a check list, a check box (drawn by the list)
// and an enabled state of its own. The object bound to the control draws
// every entry (DrawItem) and gives the entries' height (MeasureItem);
// without one bound the text is written plainly. Selecting and checking by
// the user notify LBN_SELCHANGE and CLBN_CHKCHANGE; code never does.

#include "platform/ui/Controls.h"

#include <functional>

class CDC;
class QListWidget;

constexpr int LB_ERR = -1;

// What DrawItem is asked for.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
// The state of the entry drawn.
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_FOCUS = 0x0010;

struct DRAWITEMSTRUCT {
    int CtlID = 0;
    int itemID = -1;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    // The context to draw on, in the list's coordinates.
    CDC* pDC = nullptr;
    RECT rcItem{};
    DWORD_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
    int CtlID = 0;
    int itemID = -1;
    UINT itemHeight = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

class CListBox : public CControlWnd {
public:
    CListBox() = default;
    ~CListBox() override;
    CListBox(const CListBox&) = delete;
    CListBox& operator=(const CListBox&) = delete;

    // Binds the object as the drawer of the list's entries.
    BOOL Attach(QWidget* control);
    QWidget* Detach();

    // The index of the new (last) entry, or LB_ERR.
    int AddString(const std::string& text);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // -1 clears the selection; LB_ERR for an index out of range.
    int SetCurSel(int index);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    std::string GetText(int index) const;
    // The entry's rectangle in the list, or LB_ERR.
    int GetItemRect(int index, RECT* rect) const;
    // Repaints every entry now.
    void RedrawItems();

    // The drawer's part; the base writes the text on the window colour.
    virtual void DrawItem(LPDRAWITEMSTRUCT draw);
    // The height of every entry; the base leaves the font's line height.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measure);

protected:
    bool Accepts(const QWidget* control) const override;
    QListWidget* List() const;
    // Called for the controls the object lets go of (Detach, destruction).
    void Release();
};

// A check list: CListBox with a check box before every entry and entries
// that can be disabled (their check cannot be changed by the user).
class CCheckListBox : public CListBox {
public:
    // BST_CHECKED or BST_UNCHECKED; LB_ERR out of range.
    int GetCheck(int index) const;
    void SetCheck(int index, int check);
    void Enable(int index, BOOL enabled = TRUE);
    BOOL IsEnabled(int index) const;
    // The height a list entry's text needs in the list's font.
    int CalcMinimumItemHeight() const;
};

// The list widget of a dialog layout's list box (DialogTemplate.cpp).
QWidget* MakeListBoxControl(QWidget* owner, DWORD style, std::function<void(UINT code)> notify);
