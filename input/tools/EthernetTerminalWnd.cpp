#include "input/tools/EthernetTerminalWnd.h"

#include "input/ToolIds.h"
#include "input/tools/TextBox.h"
#include "platform/StringTable.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WaitCursor.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <string_view>

namespace {

// The controls usable only while connected.
constexpr int kConnectedControls[] = {IDC_ET_COMMANDS, IDC_ET_LOAD_SCRIPT, IDC_ET_BREAK, IDC_ET_SEND_COMMANDS,
                                      IDC_ET_RESPONSE};

// The conversation as the box shows it: line ends of either kind as one,
// other control bytes (an ensemble caught in a reply) left out; bytes kept
// one to one as Latin-1. `afterCR` carries a CR at the end of one piece to
// the next, whose LF then ends no second line.
QString DisplayText(std::string_view conversation, bool& afterCR)
{
    QString text;
    text.reserve(static_cast<qsizetype>(conversation.size()));
    for (const char byte : conversation) {
        const auto c = static_cast<unsigned char>(byte);
        const bool lfAfterCR = afterCR && c == '\n';
        afterCR = c == '\r';
        if (lfAfterCR)
            continue;
        if (c == '\r' || c == '\n')
            text += QChar('\n');
        else if (c == '\t' || c >= 0x20)
            text += QChar(c);
    }
    return text;
}

} // namespace

CEthernetTerminalWnd::CEthernetTerminalWnd(CWnd* parent) : CDialog(IDD_ETHERNET_TERMINAL, parent)
{
    MapNotify(IDC_ET_CONNECT, BN_CLICKED, [this] { OnConnect(); });
    MapNotify(IDC_ET_LOAD_SCRIPT, BN_CLICKED, [this] { OnLoadScript(); });
    MapNotify(IDC_ET_SEND_COMMANDS, BN_CLICKED, [this] { OnSendCommands(); });
    MapNotify(IDC_ET_BREAK, BN_CLICKED, [this] { OnBreak(); });
}

CEthernetTerminalWnd::~CEthernetTerminalWnd()
{
    DestroyWindow();
}

BOOL CEthernetTerminalWnd::OnInitDialog()
{
    m_pCommands = ReplaceWithTextBox(*this, IDC_ET_COMMANDS, false);
    m_pResponse = ReplaceWithTextBox(*this, IDC_ET_RESPONSE, true);
    // The instrument's replies line up in columns.
    if (m_pResponse)
        m_pResponse->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    CDialog::OnInitDialog();
    EnableControls();
    return TRUE;
}

void CEthernetTerminalWnd::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_ET_HOST, m_strHost);
    DDX_Text(pDX, IDC_ET_PORT, m_nPort);
    DDV_MinMaxInt(pDX, m_nPort, 0, MAX_PORT);
}

void CEthernetTerminalWnd::EnableControls()
{
    for (const int id : kConnectedControls)
        EnableDlgItem(id, IsConnected());
    EnableDlgItem(IDC_ET_CONNECT, !WasConnectTried());
}

void CEthernetTerminalWnd::OnConversationChanged()
{
    if (!m_pResponse)
        return;
    m_bShownAfterCR = false;
    m_pResponse->setPlainText(DisplayText(GetConversation(), m_bShownAfterCR));
    ShowNewestReply();
}

void CEthernetTerminalWnd::OnConversationAppended(std::string_view added)
{
    if (!m_pResponse)
        return;
    // Only the new text is laid out: the box keeps what it shows already.
    QTextCursor end(m_pResponse->document());
    end.movePosition(QTextCursor::End);
    end.insertText(DisplayText(added, m_bShownAfterCR));
    ShowNewestReply();
}

void CEthernetTerminalWnd::ShowNewestReply()
{
    m_pResponse->verticalScrollBar()->setValue(m_pResponse->verticalScrollBar()->maximum());
    // The exchanges hold the GUI thread: show each reply as it is added.
    if (QWidget* window = GetWidget(); window && window->isVisible())
        window->repaint();
}

void CEthernetTerminalWnd::OnConnect()
{
    if (WasConnectTried() || !UpdateData(TRUE))
        return;
    {
        CWaitCursor wait;
        Connect();
    }
    EnableControls();
    if (IsConnected() && m_pCommands)
        m_pCommands->setFocus(Qt::OtherFocusReason);
}

void CEthernetTerminalWnd::OnLoadScript()
{
    CFileDialog dialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                       LoadStringText(IDS_ET_SCRIPT_FILTER).c_str(), this);
    dialog.m_ofn.lpstrTitle = LoadStringText(IDS_ET_SCRIPT_TITLE);
    if (dialog.DoModal() != IDOK)
        return;
    std::string script;
    if (ReadScriptFile(dialog.GetPathName(), script) && m_pCommands)
        m_pCommands->setPlainText(QString::fromUtf8(script.data(), static_cast<qsizetype>(script.size())));
}

void CEthernetTerminalWnd::OnSendCommands()
{
    if (!IsConnected() || !m_pCommands)
        return;
    const std::string script = m_pCommands->toPlainText().toStdString();
    CWaitCursor wait;
    SendCommands(script);
}

void CEthernetTerminalWnd::OnBreak()
{
    if (!IsConnected())
        return;
    CWaitCursor wait;
    Break();
}

void CEthernetTerminalWnd::OnOK()
{
    EndDialog(IDOK);
}

void CEthernetTerminalWnd::OnClose() {}
