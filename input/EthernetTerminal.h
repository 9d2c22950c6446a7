#pragma once
// What the Ethernet terminal does, without its widgets: a raw TCP client to
// an ADCP that serves its command port on the network. It connects, sends
// the instrument's soft break or a script of commands, each answered up to
// the instrument's prompt ">", and keeps the conversation as text (its
// newest part, so that a peer that never stops talking cannot fill memory).
// The last host and port that connected are remembered in the registry
// store under the terminal's own key. Every exchange blocks the caller.

#include "core/IOTcp.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CEthernetTerminal {
public:
    static constexpr const char* REGISTRY_KEY = "Software\\Halvorn Kv Instruments\\Ostrel";
    static constexpr const char* HOST_VALUE = "EthernetTerminalHost";
    static constexpr const char* PORT_VALUE = "EthernetTerminalPort";
    static constexpr const char* DEFAULT_PORT = "4000";
    static constexpr int MAX_PORT = 65535;
    static constexpr int CONNECT_TIMEOUT_MS = 1000;
    static constexpr int DRAIN_MS = 1000;
    static constexpr int REPLY_TIMEOUT_MS = 60000;
    static constexpr char PROMPT = '>';
    // Far above an instrument's longest listing: what a reply brings beyond
    // it is dropped, and the reply says how much.
    static constexpr std::size_t MAX_REPLY_BYTES = 64 * 1024;
    // The conversation keeps its newest part, at most this long.
    static constexpr std::size_t MAX_CONVERSATION_BYTES = 256 * 1024;

    // Host and port as last stored (empty and 4000 at first).
    CEthernetTerminal();
    // Closes the connection.
    virtual ~CEthernetTerminal();
    CEthernetTerminal(const CEthernetTerminal&) = delete;
    CEthernetTerminal& operator=(const CEthernetTerminal&) = delete;

    // Connects to m_strHost:m_nPort once per terminal: later calls do
    // nothing, whatever the outcome of the first. Connected only when the
    // connection was made within CONNECT_TIMEOUT_MS; only then are host and
    // port stored. A port outside 0 to 65535 is not tried.
    bool Connect();
    bool WasConnectTried() const { return m_pDevice != nullptr; }
    bool IsConnected() const { return m_bConnected; }

    // Everything that arrives within DRAIN_MS (at most MAX_REPLY_BYTES of
    // it, as a reply).
    std::string Drain();
    // Sends `text`, then reads until a prompt came or REPLY_TIMEOUT_MS
    // passed; returns what came, the prompt included: at most
    // MAX_REPLY_BYTES of it, then a line that tells how many were dropped,
    // then the prompt if it came after them.
    std::string SendAndWait(const std::string& text);

    // Sends each command of the script (below), each after the previous
    // reply, and adds every reply to the conversation.
    void SendCommands(std::string_view script);
    // The soft break "==="; an instrument that names itself "Cragen" and
    // does not report "Not Pinging" keeps pinging after it, and is stopped.
    void Break();

    // The commands of a script: its lines (LF or CR LF), without empty
    // lines and comment lines (starting with ';').
    static std::vector<std::string> ScriptCommands(std::string_view script);
    // The lines of a script file joined with "\n" (a long line stays
    // whole); false when it cannot be read.
    static bool ReadScriptFile(const std::string& path, std::string& script);

    const std::string& GetConversation() const { return m_strConversation; }

    std::string m_strHost;
    int m_nPort = 0;

protected:
    // The conversation was replaced, or lost its oldest part.
    virtual void OnConversationChanged() {}
    // `added` was appended to the conversation.
    virtual void OnConversationAppended(std::string_view /*added*/) { OnConversationChanged(); }

private:
    // One byte of the connection; false when none is waiting.
    bool ReadByte(char& byte);
    // What arrives within `ms`, up to the prompt when `toPrompt`.
    std::string Receive(int ms, bool toPrompt);
    void Append(const std::string& text);

    std::unique_ptr<CIOTcp> m_pDevice;
    bool m_bConnected = false;
    std::string m_strConversation;
};
