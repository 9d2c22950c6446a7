#pragma once
// Data exchange between a dialog's controls and its members. DoDataExchange
// lists one DDX_ call per control and, after it, the DDV_ checks of the
// value just read. Loading (UpdateData(FALSE)) fills the controls; saving
// (UpdateData(TRUE)) reads them back, and the first text that is not a
// number of the member's type, or a value out of its range, shows the
// library's message, puts the focus on the control and ends the exchange
// with UpdateData returning FALSE. The refused member keeps its value;
// members read before it keep their new values.

#include "platform/LibraryStrings.h"
#include "platform/Types.h"

#include <functional>
#include <string>

class CControlWnd;
class CDialog;
class QWidget;

// Thrown by CDataExchange::Fail and caught by UpdateData.
struct CUserException {};

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate);

    // The control of `id`, remembered as the one a failure points at; null
    // (nothing to exchange) when the dialog has no such control.
    QWidget* PrepareCtrl(int id);
    QWidget* PrepareEditCtrl(int id);
    // Puts the focus on the last prepared control (with its text selected
    // when it is an edit) and ends the exchange.
    [[noreturn]] void Fail();
    // Shows a library message with %1 and %2 filled in, then Fail.
    [[noreturn]] void FailWithMessage(UINT messageId, const std::string& arg1 = {}, const std::string& arg2 = {});
    // A range check refused the value just read: the member gets its value
    // back, then FailWithMessage.
    [[noreturn]] void FailRange(UINT messageId, const std::string& arg1 = {}, const std::string& arg2 = {});
    // Remembers a member before DDX_Text overwrites it.
    template <class T>
    void RememberText(T& member)
    {
        m_undoLastText = [&member, old = member] { member = old; };
    }

    // Puts back the member of the last DDX_Text when its range check fails.
    std::function<void()> m_undoLastText;

    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

// Texts of edits (and of the edit of a combo box). Numbers are written as
// "%d", "%u" or, for reals, with 15 significant digits; leading and trailing
// blanks are allowed when they are read back.
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, BYTE& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Text(CDataExchange* pDX, int id, std::string& value);

// Check box state: 0 clear, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_Check(CDataExchange* pDX, int id, bool& value);
// Radio group starting at `id`: the index of the checked button, counting
// hidden buttons as well; -1 when none is checked. A value that names no
// button clears them all.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
// The selected entry of a combo box; -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int id, int& value);
// Binds a control object to the control, once.
void DDX_Control(CDataExchange* pDX, int id, CControlWnd& control);

// Range checks of the value just exchanged; they act only when saving.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);
// Saving: refuses a longer text. Loading: limits the typing of the edit.
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars);

// Fills %1 and %2 of a message.
std::string FormatMessageText(const std::string& format, const std::string& arg1, const std::string& arg2 = {});
