/*
 * Keeps two sides of the serial connection dialog in step: the settings members inherited from the
 * controller and the combos that show them. A user's choice goes from the combos through
 * OnSelChangeCombo to OnSelChange, and SelectSettings then writes the members back into the
 * combos. State changes come the other way through OnControlsChanged, while OnExchange brackets an
 * exchange with the busy cursor and the keyboard focus. The combos must be filled before a setting
 * can be selected in them.
 */
#include "input/tools/DlgConnect.h"

#include "input/ToolIds.h"
#include "input/tools/DlgAutoConnect.h"
#include "input/tools/TextBox.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

CDlgConnect::CDlgConnect(CWnd* parent, SerialBackendFactory factory)
    : CDialog(IDD_CONNECT, parent), CConnectController(std::move(factory))
{
    MapNotify(IDC_CONNECT_CONNECT, BN_CLICKED, [this] { OnConnect(); });
    MapNotify(IDC_CONNECT_AUTO_DETECT, BN_CLICKED, [this] { OnAutoDetect(); });
    MapNotify(IDC_CONNECT_READ_ME, BN_CLICKED, [this] { OnReadMe(); });
    for (const int id : {IDC_CONNECT_PORT, IDC_CONNECT_BAUD, IDC_CONNECT_PARITY, IDC_CONNECT_STOP_BITS})
        MapNotify(id, CBN_SELCHANGE, [this] { OnSelChangeCombo(); });
}

CDlgConnect::~CDlgConnect()
{
    // Port and window go here, while this class's members still exist: the mapped handlers capture
    // `this`.
    ClosePort();
    DestroyWindow();
}

void CDlgConnect::FillCombo(int id, const std::vector<std::string>& entries)
{
    CComboBox combo;
    if (!combo.Attach(GetDlgItem(id)))
        return;
    // Emptied first, so that filling a combo again does not double its entries.
    combo.ResetContent();
    for (const std::string& entry : entries)
        combo.AddString(entry);
}

BOOL CDlgConnect::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The connection message holds the whole banner: a box of many lines in
    // place of the template's edit.
    m_pMessage = ReplaceWithTextBox(*this, IDC_CONNECT_MESSAGE, true);
    if (auto* indicator = qobject_cast<QLabel*>(GetDlgItem(IDC_CONNECT_INDICATOR)))
        indicator->setAlignment(Qt::AlignCenter);

    if (!m_strCaption.empty())
        SetWindowText(m_strCaption);
    // The entries must be in place before SelectSettings below, which checks each index against
    // the combo's entry count.
    FillCombo(IDC_CONNECT_BAUD, ComboEntries(Combo::Baud));
    FillCombo(IDC_CONNECT_PARITY, ComboEntries(Combo::Parity));
    FillCombo(IDC_CONNECT_DATA_BITS, ComboEntries(Combo::DataBits));
    FillCombo(IDC_CONNECT_STOP_BITS, ComboEntries(Combo::StopBits));
    InitConnection();
    FillCombo(IDC_CONNECT_PORT, GetPortNames());
    SelectSettings();
    OnControlsChanged();
    return TRUE;
}

void CDlgConnect::SelectSettings()
{
    CComboBox combo;
    // The search from -1 covers the whole list; a name that is not in it gives -1, which clears
    // the selection.
    if (combo.Attach(GetDlgItem(IDC_CONNECT_PORT)))
        combo.SetCurSel(combo.FindStringExact(-1, m_strPortName));
    const struct {
        int id;
        Combo combo;
        int value;
    } settings[] = {
        {IDC_CONNECT_BAUD, Combo::Baud, m_nBaudRate},
        {IDC_CONNECT_PARITY, Combo::Parity, m_nParity},
        {IDC_CONNECT_DATA_BITS, Combo::DataBits, m_nDataBits},
        {IDC_CONNECT_STOP_BITS, Combo::StopBits, m_nStopBits},
    };
    // A value whose index has no entry (600 and 300 baud) selects none.
    for (const auto& s : settings) {
        if (!combo.Attach(GetDlgItem(s.id)))
            continue;
        const int index = ComboIndex(s.combo, s.value);
        // With 8 entries, index 7 is selected, but index 8 becomes -1 and leaves the combo blank.
        combo.SetCurSel(index < combo.GetCount() ? index : -1);
    }
}

void CDlgConnect::OnControlsChanged()
{
    // The controller can report a change while there is no window; OnInitDialog calls this again
    // once the controls exist.
    if (!GetWidget())
        return;
    const ConnectControls& c = GetControls();
    EnableDlgItem(IDC_CONNECT_PORT, c.portEnabled);
    EnableDlgItem(IDCANCEL, c.cancelEnabled);
    for (const int id : {IDC_CONNECT_BAUD, IDC_CONNECT_PARITY, IDC_CONNECT_DATA_BITS, IDC_CONNECT_STOP_BITS})
        EnableDlgItem(id, c.serialEnabled);
    EnableDlgItem(IDC_CONNECT_CONNECT, c.connectEnabled);
    EnableDlgItem(IDC_CONNECT_AUTO_DETECT, c.connectEnabled);
    EnableDlgItem(IDOK, c.okEnabled);
    EnableDlgItem(IDC_CONNECT_READ_ME, c.readMeEnabled);
    ShowDlgItem(IDC_CONNECT_READ_ME, c.readMeShown);
    if (auto* indicator = qobject_cast<QLabel*>(GetDlgItem(IDC_CONNECT_INDICATOR)))
        indicator->setPixmap(LoadBitmapResource(c.indicatorBitmap));
    SetDlgItemText(IDC_CONNECT_INDICATOR_TEXT, c.indicatorText);
    const QString message = QString::fromUtf8(GetMessageText().data(), static_cast<qsizetype>(GetMessageText().size()));
    // The text is set only when it differs, because setting it resets the user's scroll position
    // and selection.
    if (m_pMessage && m_pMessage->toPlainText() != message) {
        m_pMessage->setPlainText(message);
        // The newest reply is the one to read.
        m_pMessage->moveCursor(QTextCursor::End);
        m_pMessage->ensureCursorVisible();
    }
    SetDlgItemText(IDC_CONNECT_STATUS, GetStatusText());
    // The GUI thread is held by the exchange: show the change now.
    if (QWidget* window = GetWidget(); window && window->isVisible())
        window->repaint();
}

// Called with true before an exchange and false after it. The focus is kept as a control id in
// between, because a control that is disabled meanwhile loses it.
void CDlgConnect::OnExchange(bool running)
{
    if (running) {
        m_pWaitCursor = std::make_unique<CWaitCursor>();
        QWidget* focus = QApplication::focusWidget();
        m_nFocusId = focus ? GetDialogControlId(focus) : 0;
        return;
    }
    const int focusId = FocusToOk() ? IDOK : m_nFocusId;
    // An id of 0 means no control had the focus. A control that is still disabled cannot take it
    // back, so the focus then stays where it is.
    if (focusId != 0 && focusId != IDC_STATIC && IsDlgItemEnabled(focusId))
        GotoDlgCtrl(focusId);
    m_pWaitCursor.reset();
}

void CDlgConnect::OnConnect()
{
    Connect();
    // The combos are set again from the members, so that they show the settings held after the
    // exchange.
    SelectSettings();
}

// Turns a selection index into its setting through ComboValue, the counterpart of the ComboIndex
// that SelectSettings uses. The missing selection is caught first, so CB_ERR never reaches
// ComboValue as an index.
int CDlgConnect::SelectedValue(int id, Combo combo, int otherwise) const
{
    CComboBox box;
    if (!box.Attach(GetDlgItem(id)) || box.GetCurSel() == CB_ERR)
        return otherwise;
    return ComboValue(combo, box.GetCurSel());
}

void CDlgConnect::OnSelChangeCombo()
{
    CComboBox combo;
    std::string port;
    if (combo.Attach(GetDlgItem(IDC_CONNECT_PORT)) && combo.GetCurSel() != CB_ERR)
        port = combo.GetLBText(combo.GetCurSel());
    // With nothing selected, the port is passed as an empty string and the baud rate as 0, while
    // parity and stop bits fall back on the members' present values.
    OnSelChange(port, SelectedValue(IDC_CONNECT_BAUD, Combo::Baud, 0),
                SelectedValue(IDC_CONNECT_PARITY, Combo::Parity, m_nParity),
                SelectedValue(IDC_CONNECT_STOP_BITS, Combo::StopBits, m_nStopBits));
    SelectSettings();
}

void CDlgConnect::OnAutoDetect()
{
    // The search dialog starts from this dialog's settings and uses the same back-end factory. Its
    // findings are copied back only on IDOK; otherwise the connect below runs with the settings
    // unchanged.
    CDlgAutoConnect search(this, GetBackendFactory());
    search.m_strPortName = m_strPortName;
    search.m_nBaudRate = m_nBaudRate;
    search.m_nParity = m_nParity;
    search.m_nDataBits = m_nDataBits;
    search.m_nStopBits = m_nStopBits;
    if (search.DoModal() == IDOK) {
        TakeDetected(search.GetPortName(), search.m_nBaudRate, search.m_nParity, search.m_nDataBits,
                     search.m_nStopBits);
        SelectSettings();
    }
    OnConnect();
}

void CDlgConnect::OnReadMe()
{
    ShowReadMe();
}

void CDlgConnect::ShowReadMe()
{
    OpenReadMe();
}

void CDlgConnect::OnOK()
{
    // Both ways out release the port before the dialog ends, so that the caller can open it; only
    // the returned code differs.
    ClosePort();
    EndDialog(IDOK);
}

void CDlgConnect::OnCancel()
{
    ClosePort();
    EndDialog(IDCANCEL);
}
