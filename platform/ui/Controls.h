#pragma once
// Control objects of a dialog: a page or dialog keeps them as members and
// binds each to its control by id (Attach, DDX_Control) while the window
// exists. A control object whose control is gone does nothing and answers as
// an empty control. The same operations exist by control id on CDialog.

#include "platform/Types.h"
#include "platform/ui/DialogTemplate.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class CFont;
class QComboBox;
class QLineEdit;
class QSlider;

using DWORD_PTR = std::uintptr_t;

constexpr int CB_ERR = -1;

// Check states of buttons.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

class CControlWnd {
public:
    virtual ~CControlWnd() = default;

    // Binds the object to a control; FALSE (and nothing bound) when
    // `control` is null or of another kind.
    BOOL Attach(QWidget* control);
    QWidget* Detach();
    QWidget* GetControl() const { return m_control.data(); }
    BOOL IsAttached() const { return m_control ? TRUE : FALSE; }
    int GetDlgCtrlID() const { return GetDialogControlId(m_control.data()); }

    // Returns whether the control was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    // The control's own state, whatever that of its dialog.
    BOOL IsWindowEnabled() const;
    // SW_HIDE hides, anything else shows. Returns whether it was shown.
    BOOL ShowWindow(int cmdShow);
    // Shown itself (the dialog may be hidden).
    BOOL IsWindowVisible() const;
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    void SetFocus();
    // Shows the text in a made font (the font object may go afterwards);
    // the control is repainted.
    void SetFont(const CFont* font, BOOL redraw = TRUE);

protected:
    virtual bool Accepts(const QWidget* control) const;
    // After a control was bound, and before it is let go.
    virtual void OnAttached() {}
    virtual void OnDetaching() {}

    QPointer<QWidget> m_control;
};

class CStatic : public CControlWnd {
public:
    // Fills the control with `background` and writes its text in `text`,
    // centred on one line.
    void SetColors(COLORREF background, COLORREF text);

protected:
    bool Accepts(const QWidget* control) const override;
};

// Push buttons, check boxes and radio buttons.
class CButton : public CControlWnd {
public:
    int GetCheck() const;
    // Setting a radio button's check leaves the others of its group as they
    // are, and clearing the checked one leaves the group with none.
    void SetCheck(int check);

protected:
    bool Accepts(const QWidget* control) const override;
};

class CEdit : public CControlWnd {
public:
    // The most characters the user can type; 0 takes the limit away. Text
    // set by code is never cut.
    void LimitText(int chars = 0);
    int GetLimitText() const;
    // Selects characters start to end-1; end -1 selects to the end.
    void SetSel(int start, int end);
    // Only the characters `accept` takes can be typed (backspace and the
    // editing keys always work); any other character typed, control
    // characters such as the clipboard keys' included, rings the warning
    // beep and changes nothing. No pasting or dropping then either. An
    // empty filter takes the rule away.
    void SetCharFilter(std::function<bool(unsigned char)> accept);

protected:
    bool Accepts(const QWidget* control) const override;
};

// Entries with item data; -1 (CB_ERR) is "no entry". A sorted combo box
// places each added entry in alphabetical order.
class CComboBox : public CControlWnd {
public:
    // The index the entry got, or CB_ERR.
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    // The number of entries left, or CB_ERR.
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // -1 clears the selection. Returns the index selected, CB_ERR when none.
    int SetCurSel(int index);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    std::string GetLBText(int index) const;
    // The first entry after `startAfter` (-1: from the start) equal to the
    // text ignoring case, or CB_ERR.
    int FindStringExact(int startAfter, const std::string& text) const;
    // Likewise for an entry starting with the text.
    int FindString(int startAfter, const std::string& text) const;
    // Selects the entry FindString finds; its index or CB_ERR.
    int SelectString(int startAfter, const std::string& text);

protected:
    bool Accepts(const QWidget* control) const override;

private:
    QComboBox* Combo() const;
};

// A slider's positions run from a least to a greatest whole number.
class CSliderCtrl : public CControlWnd {
public:
    void SetRange(int minimum, int maximum);
    int GetRangeMin() const;
    int GetRangeMax() const;
    // Kept within the range.
    void SetPos(int position);
    // 0 without a control.
    int GetPos() const;

protected:
    bool Accepts(const QWidget* control) const override;

private:
    QSlider* Slider() const;
};

// A spin's arrows step the whole number of the edit before it, within
// its range.
class CSpinButtonCtrl : public CControlWnd {
public:
    void SetRange(int minimum, int maximum);
    void GetRange(int& minimum, int& maximum) const;

protected:
    bool Accepts(const QWidget* control) const override;
};

// The typing rules of a dialog's edits: a limit on what the user types
// (text set by code is never cut) and, optionally, digits only.
void InstallEditTypingRules(QLineEdit* edit, bool digitsOnly);
void SetEditTypingLimit(QLineEdit* edit, int chars);
int GetEditTypingLimit(const QLineEdit* edit);

// A combo box whose added entries take their alphabetical place.
void SetComboSorted(QComboBox* combo, bool sorted);
bool IsComboSorted(const QComboBox* combo);
