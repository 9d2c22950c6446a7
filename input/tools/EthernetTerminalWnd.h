#pragma once
// The Ethernet terminal window: host and port, Connect, a box of commands
// (typed or loaded from a script file) with Send Commands and Break, and the
// conversation with the instrument. The logic is CEthernetTerminal's
// (input/EthernetTerminal.h). Modal; only OK and Cancel close it, and each
// exchange blocks it under the busy cursor.

#include "input/EthernetTerminal.h"
#include "platform/ui/Dialog.h"

class QPlainTextEdit;

class CEthernetTerminalWnd : public CDialog, public CEthernetTerminal {
public:
    explicit CEthernetTerminalWnd(CWnd* parent = nullptr);
    ~CEthernetTerminalWnd() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // OK closes without taking the edits.
    void OnOK() override;
    // The close box does not close the terminal.
    void OnClose() override;
    void OnConnect();
    void OnLoadScript();
    void OnSendCommands();
    void OnBreak();

    void OnConversationChanged() override;
    void OnConversationAppended(std::string_view added) override;

private:
    void EnableControls();
    void ShowNewestReply();

    QPlainTextEdit* m_pCommands = nullptr;
    QPlainTextEdit* m_pResponse = nullptr;
    // The text shown last ended with a CR.
    bool m_bShownAfterCR = false;
};
