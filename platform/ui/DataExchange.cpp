/*
 * Moves values between a dialog's controls and variables, in the direction m_bSaveAndValidate
 * sets: true reads the controls into the variables, false shows the variables. Each DDX function
 * first prepares its control, which records it as the last one, then converts and transfers the
 * value. A DDV function has no control id and works on what the DDX call just before it left
 * behind, so it must directly follow the DDX call of the same field. A failed conversion or check
 * shows a message, moves the focus to the last control and ends the whole exchange by throwing
 * CUserException.
 */
#include "platform/ui/DataExchange.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A whole number with an optional sign and nothing else but blanks.
bool ParseInteger(const std::string& text, long long& value)
{
    std::string t = Trimmed(text);
    // std::from_chars takes a minus sign but no plus, so a leading plus is dropped here to let
    // "+5" read as 5.
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    if (t.empty())
        return false;
    const char* end = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(t.data(), end, value);
    // Parsing must have used up the whole text: "12x" stops at the x and is refused, as is a
    // number too large for long long.
    return ec == std::errc() && ptr == end;
}

bool ParseReal(const std::string& text, double& value)
{
    std::string t = Trimmed(text);
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    if (t.empty())
        return false;
    const char* end = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(t.data(), end, value);
    // std::from_chars also reads "inf" and "nan"; isfinite keeps these out of the variables and
    // out of the range checks, where NaN would pass every comparison.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

std::string FormatReal(double value)
{
    char buf[64];
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3, not
    // 0.30000000000000004.
    std::snprintf(buf, sizeof buf, "%.*g", 15, value);
    return buf;
}

std::string ControlText(QWidget* control)
{
    CControlWnd c;
    c.Attach(control);
    return c.GetWindowText();
}

void SetControlText(QWidget* control, const std::string& text)
{
    CControlWnd c;
    c.Attach(control);
    c.SetWindowText(text);
}

} // namespace

// Replaces %1 and %2 in a single pass, so a "%2" inside arg1 is not expanded again. With "%1 to
// %2", 1 and 10 the result is "1 to 10"; any other percent sign is copied as it stands.
std::string FormatMessageText(const std::string& format, const std::string& arg1, const std::string& arg2)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == '1' || format[i + 1] == '2')) {
            out += format[i + 1] == '1' ? arg1 : arg2;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// --- CDataExchange ---

CDataExchange::CDataExchange(CDialog* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
{
}

QWidget* CDataExchange::PrepareCtrl(int id)
{
    QWidget* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    // Dropped even when the control is not found, so that a later failure cannot run the undo of
    // an earlier field.
    m_undoLastText = nullptr;
    if (control) {
        m_idLastControl = id;
        m_bEditLastControl = FALSE;
    }
    return control;
}

QWidget* CDataExchange::PrepareEditCtrl(int id)
{
    QWidget* control = PrepareCtrl(id);
    if (control)
        m_bEditLastControl = TRUE;
    return control;
}

// Never returns: callers rely on the throw to skip the code after a failed check. The focus, and
// the selection in an edit field, are set first so that the user can retype the entry at once.
void CDataExchange::Fail()
{
    if (QWidget* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(m_idLastControl) : nullptr) {
        control->setFocus(Qt::OtherFocusReason);
        if (m_bEditLastControl) {
            if (auto* edit = qobject_cast<QLineEdit*>(control))
                edit->selectAll();
            else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
                combo->lineEdit()->selectAll();
        }
    }
    throw CUserException{};
}

void CDataExchange::FailRange(UINT messageId, const std::string& arg1, const std::string& arg2)
{
    // By the time a DDV check runs, DDX has already stored the new value. The undo has to come
    // before FailWithMessage, which throws.
    if (m_undoLastText)
        m_undoLastText();
    FailWithMessage(messageId, arg1, arg2);
}

void CDataExchange::FailWithMessage(UINT messageId, const std::string& arg1, const std::string& arg2)
{
    AfxMessageBox(FormatMessageText(LoadStringText(messageId), arg1, arg2), MB_OK | MB_ICONEXCLAMATION);
    Fail();
}

// --- DDX ---

namespace {

// An integer edit field: shown as decimal; read back within [low, high],
// otherwise the parse message is shown and the exchange fails.
template <class T>
void ExchangeInteger(CDataExchange* pDX, int id, T& value, long long low, long long high, UINT parseMessage)
{
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control)
        return;
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(control, std::to_string(static_cast<long long>(value)));
        return;
    }
    long long v = 0;
    // The range is tested on the long long, before narrowing to T: 300 in a BYTE field is refused
    // here, where a cast would have turned it into 44.
    if (!ParseInteger(ControlText(control), v) || v < low || v > high)
        pDX->FailWithMessage(parseMessage);
    // Must precede the assignment, while value still holds the old contents that a failing DDV
    // check needs back.
    pDX->RememberText(value);
    value = static_cast<T>(v);
}

} // namespace

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    ExchangeInteger(pDX, id, value, INT_MIN, INT_MAX, AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value)
{
    ExchangeInteger(pDX, id, value, 0, static_cast<long long>(UINT_MAX), AFX_IDP_PARSE_UINT);
}

void DDX_Text(CDataExchange* pDX, int id, BYTE& value)
{
    ExchangeInteger(pDX, id, value, 0, 255, AFX_IDP_PARSE_BYTE);
}

void DDX_Text(CDataExchange* pDX, int id, double& value)
{
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control)
        return;
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(control, FormatReal(value));
        return;
    }
    double v = 0.0;
    if (!ParseReal(ControlText(control), v))
        pDX->FailWithMessage(AFX_IDP_PARSE_REAL);
    pDX->RememberText(value);
    value = v;
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value)
{
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate) {
        // Any text is accepted here, but DDV_MaxChars may still refuse it, so the old string is
        // remembered first.
        pDX->RememberText(value);
        value = ControlText(control);
    } else {
        SetControlText(control, value);
    }
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    CButton button;
    if (!button.Attach(pDX->PrepareCtrl(id)))
        return;
    if (pDX->m_bSaveAndValidate)
        value = button.GetCheck();
    else
        button.SetCheck(value == BST_INDETERMINATE ? BST_INDETERMINATE : value ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_Check(CDataExchange* pDX, int id, bool& value)
{
    // Starting from the current value leaves it unchanged when the control is missing. An
    // indeterminate box reads back as true.
    int state = value ? BST_CHECKED : BST_UNCHECKED;
    DDX_Check(pDX, id, state);
    value = state != BST_UNCHECKED;
}

// The value is an index counted from the button `id`, not from the start of the group: if `id` is
// the second of three buttons and the third is checked, the value is 1. With no button checked
// from there on it is -1; if the control is not in its group, the value is left alone.
void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    QWidget* control = pDX->PrepareCtrl(id);
    const std::vector<QAbstractButton*> group = GetRadioGroup(control);
    std::size_t first = 0;
    while (first < group.size() && group[first] != control)
        ++first;
    if (first == group.size())
        return;
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (std::size_t i = first; i < group.size(); ++i)
            if (group[i]->isChecked())
                value = static_cast<int>(i - first);
        return;
    }
    for (std::size_t i = first; i < group.size(); ++i)
        group[i]->setChecked(value >= 0 && static_cast<std::size_t>(value) == i - first);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& value)
{
    CComboBox combo;
    if (!combo.Attach(pDX->PrepareCtrl(id)))
        return;
    if (pDX->m_bSaveAndValidate)
        value = combo.GetCurSel();
    else
        combo.SetCurSel(value);
}

void DDX_Control(CDataExchange* pDX, int id, CControlWnd& control)
{
    QWidget* widget = pDX->PrepareCtrl(id);
    // Runs in both directions, and an exchange may be repeated, so a wrapper already on this
    // widget is not attached again.
    if (widget && control.GetControl() != widget)
        control.Attach(widget);
}

// --- DDV ---

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    // Both bounds are allowed values. Nothing is checked when showing, so an out-of-range variable
    // still reaches the control.
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        pDX->FailRange(AFX_IDP_PARSE_INT_RANGE, std::to_string(minVal), std::to_string(maxVal));
}

void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    DDV_MinMaxInt(pDX, value, minVal, maxVal);
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        pDX->FailRange(AFX_IDP_PARSE_REAL_RANGE, FormatReal(minVal), FormatReal(maxVal));
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars)
{
    if (pDX->m_bSaveAndValidate) {
        // Counted as the edit counts what is typed, not in bytes.
        if (QString::fromStdString(value).size() > maxChars)
            pDX->FailRange(AFX_IDP_PARSE_STRING_SIZE, std::to_string(maxChars));
        return;
    }
    // When showing, the limit is put on the control the preceding DDX call prepared, so that
    // typing is held to maxChars beforehand; controls without a line edit are passed over.
    QWidget* control = pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl) : nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        SetEditTypingLimit(edit, maxChars);
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        SetEditTypingLimit(combo->lineEdit(), maxChars);
}
