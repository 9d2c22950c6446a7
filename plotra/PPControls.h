#pragma once
// The small controls of the chart property pages: a number field, a colour
// swatch, a check list of colours, and the colour chooser as the pages run
// it.

#include "platform/ui/Controls.h"
#include "platform/ui/ListBox.h"

#include <string>

class CDialog;
class CWnd;

// An edit that holds a number within a range: whole numbers, or decimals
// when allowed. Only digits, '-' and (with decimals) '.' can be typed;
// anything else beeps.
class CNumEdit : public CEdit {
public:
    CNumEdit(double minimum = -2147483648.0, double maximum = 2147483647.0, bool decimals = false);

    // Binds the control of `id` in `parent` and installs the typing rules.
    BOOL SubclassDlgItem(int id, CDialog* parent);

    void SetDecimal(bool decimals) { m_bDecimal = decimals; }
    bool IsDecimal() const { return m_bDecimal; }
    // The smaller becomes the minimum.
    void SetRange(double a, double b);
    double GetMin() const { return m_dMin; }
    double GetMax() const { return m_dMax; }
    // What the user may type: 17 characters with decimals, else the
    // length of the longer of the range's ends written as whole numbers.
    void LimitText();
    // The number in the field; 0.0 with `error` set when it is not one of
    // the mode (overflow, characters left over) or lies outside the range.
    // An empty field reads 0.0, an error only when 0 is outside the range.
    double GetValue(bool* error = nullptr) const;
    // The value limited to the range. With decimals: written with
    // min(decimals, 9) decimals, and with trailing zeros (and then a
    // trailing point) removed unless that is 0; else as a whole number,
    // the fraction dropped.
    void SetValue(double value, int decimals);

private:
    double m_dMin;
    double m_dMax;
    bool m_bDecimal;
};

// A swatch: filled with its colour and its text written in the inverse of
// it, or in the window colours while it uses the default.
class CColorStatic : public CStatic {
public:
    CColorStatic();
    BOOL Attach(QWidget* control);
    void SetColor(COLORREF color);
    void SetUseDefault(bool useDefault);
    COLORREF GetColor() const { return m_color; }
    bool IsUseDefault() const { return m_bUseDefault; }

private:
    void Refresh();

    COLORREF m_color;
    bool m_bUseDefault = true;
};

// A check list whose entries stand for colours (item data the COLORREF):
// each entry is drawn on its colour in black, greyed while it or the list
// is disabled.
class CColorsCheckListBox : public CCheckListBox {
public:
    void DrawItem(LPDRAWITEMSTRUCT draw) override;
};

// The standard colour dialog over `parent` starting on `current`, with the
// 16 custom colours made anew (the current one, then white). True with
// `chosen` set when the user picked another colour and pressed OK.
bool ChooseColorFor(CWnd* parent, COLORREF current, COLORREF& chosen);
