#pragma once
// A list box of a dialog: one column of entries with item data, one of them
// selected at a time. A list laid out with CTL_OWNERDRAW is drawn by its
// CListBox, as an owner-drawn list of fixed item height: the object measures
// one item (MeasureItem) and draws every item it is asked to (DrawItem) on a
// device context. Notifications reach the dialog as LBN_SELCHANGE (the
// user chose another entry) and LBN_DBLCLK.

#include "platform/Types.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DC.h"

#include <QMetaObject>

#include <string>

class QListWidget;

constexpr int LB_ERR = -1;

// Owner drawing.
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_FOCUS = 0x0010;

struct DRAWITEMSTRUCT {
    UINT CtlType = ODT_LISTBOX;
    UINT CtlID = 0;
    // The item's index; -1 (as UINT) for an empty list's focus.
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    // The context to draw on (CDC::Attach), with the list's font selected.
    HDC hDC = nullptr;
    RECT rcItem{};
    DWORD_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
    UINT CtlType = ODT_LISTBOX;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    DWORD_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

constexpr COLORREF kListDisabledText = RGB(128, 128, 128);

class CListBox : public CControlWnd {
public:
    CListBox() = default;
    ~CListBox() override;
    CListBox(const CListBox&) = delete;
    CListBox& operator=(const CListBox&) = delete;

    // The index the entry got (its alphabetical place in a sorted list),
    // or LB_ERR.
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    // The number of entries left, or LB_ERR.
    int DeleteString(int index);
    virtual void ResetContent();
    int GetCount() const;
    // LB_ERR when none is selected.
    int GetCurSel() const;
    // -1 clears the selection; LB_ERR for it and for an index outside.
    int SetCurSel(int index);
    // LB_ERR (as DWORD_PTR) for an index outside.
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    std::string GetText(int index) const;
    // The entry's rectangle in the list's area, or LB_ERR.
    int GetItemRect(int index, RECT* rect) const;
    // The list's font, with lfHeight the character height in pixels as a
    // negative number; FALSE without a control.
    BOOL GetFont(LOGFONT* font) const;
    // Asks for a repaint of every item; UpdateWindow paints at once.
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    BOOL IsWindowEnabled() const { return CControlWnd::IsWindowEnabled(); }

    // Owner-drawn lists.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    // The height of every item; `itemHeight` comes set to the font's.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    // The control is being destroyed (WM_DESTROY).
    virtual void OnDestroy() {}

protected:
    bool Accepts(const QWidget* control) const override;
    void OnAttached() override;
    void OnDetaching() override;

private:
    QListWidget* List() const;

    QMetaObject::Connection m_destroyed;
};

// A check list (laid out with CTL_CHECKLIST): a check box, drawn by the
// list, before every entry, and entries enabled each on its own (a
// disabled entry's check cannot be changed by the user). The user's clicks
// on a box and the space bar notify CLBN_CHKCHANGE; code never does.
class CCheckListBox : public CListBox {
public:
    // BST_CHECKED or BST_UNCHECKED; LB_ERR for an index outside.
    int GetCheck(int index) const;
    void SetCheck(int index, int check);
    void Enable(int index, BOOL enabled = TRUE);
    BOOL IsEnabled(int index) const;
};

// How a built list keeps and draws its entries.
void SetListStyle(QListWidget* list, bool sorted, bool ownerDraw);
bool IsListSorted(const QListWidget* list);
void SetListCheckBoxes(QListWidget* list);
