#include "input/EthernetTerminal.h"

#include "input/ToolIds.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/RegularFile.h"
#include "platform/StringTable.h"
#include "platform/TextFormat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The registry's read buffer held 260 bytes.
constexpr std::size_t kRegistryTextMax = 259;
// The sleep between empty reads of an exchange.
constexpr DWORD kPollMs = 5;
// The reads that drop the rest of an overlong reply.
constexpr std::size_t kDropBlockBytes = 16 * 1024;

} // namespace

CEthernetTerminal::CEthernetTerminal()
{
    m_strHost = RegGetString(REGISTRY_KEY, HOST_VALUE).substr(0, kRegistryTextMax);
    m_nPort = std::atoi(RegGetString(REGISTRY_KEY, PORT_VALUE, DEFAULT_PORT).substr(0, kRegistryTextMax).c_str());
}

CEthernetTerminal::~CEthernetTerminal()
{
    if (m_pDevice && m_pDevice->IsOpen())
        m_pDevice->Close(0);
}

bool CEthernetTerminal::Connect()
{
    if (m_pDevice || m_nPort < 0 || m_nPort > MAX_PORT)
        return m_bConnected;
    m_pDevice = std::make_unique<CIOTcp>();
    m_pDevice->StartWinsock();
    CIOSocketSettings settings;
    settings.m_nConnectionType = CONNECTION_TCP;
    settings.m_nServiceType = SERVICE_CLIENT;
    settings.m_strHost = m_strHost;
    settings.m_nPort = static_cast<WORD>(m_nPort);
    settings.m_nTimeout = CONNECT_TIMEOUT_MS;
    settings.m_bRaw = true;

    // The client's open succeeds before any connection exists: connected
    // means a connection within the time-out.
    if (m_pDevice->Open(&settings)) {
        const std::int64_t start = GetClock().MonotonicMs();
        while (m_pDevice->GetConnectionCount() == 0 && GetClock().MonotonicMs() - start < CONNECT_TIMEOUT_MS)
            ::Sleep(kPollMs);
        m_bConnected = m_pDevice->GetConnectionCount() > 0;
    }
    if (!m_bConnected) {
        // The object stays, so that this terminal does not try again; its
        // attempts in the background end here.
        if (m_pDevice->IsOpen())
            m_pDevice->Close(0);
        m_strConversation = LoadStringText(IDS_ET_ERROR_CONNECTING);
        OnConversationChanged();
        return false;
    }
    m_strConversation = LoadStringText(IDS_ET_CONNECTED);
    OnConversationChanged();
    RegSetString(REGISTRY_KEY, PORT_VALUE, std::to_string(static_cast<unsigned>(m_nPort)));
    RegSetString(REGISTRY_KEY, HOST_VALUE, m_strHost);
    Append(Drain());
    return true;
}

bool CEthernetTerminal::ReadByte(char& byte)
{
    return m_pDevice && m_pDevice->Read(&byte, 1) == 1;
}

std::string CEthernetTerminal::Drain()
{
    return Receive(DRAIN_MS, false);
}

std::string CEthernetTerminal::SendAndWait(const std::string& text)
{
    if (!m_pDevice)
        return {};
    m_pDevice->Write(text.data(), static_cast<int>(text.size()));
    return Receive(REPLY_TIMEOUT_MS, true);
}

std::string CEthernetTerminal::Receive(int ms, bool toPrompt)
{
    std::string received;
    std::size_t dropped = 0;
    bool prompted = false;
    // The prompt came after the limit: it still ends the reply.
    bool promptPastLimit = false;
    const std::int64_t start = GetClock().MonotonicMs();
    while (!prompted && GetClock().MonotonicMs() - start < ms) {
        if (received.size() < MAX_REPLY_BYTES) {
            char byte = 0;
            if (!ReadByte(byte)) {
                ::Sleep(kPollMs);
                continue;
            }
            received += byte;
            prompted = toPrompt && byte == PROMPT;
            continue;
        }
        // Past the limit the rest is read in blocks and dropped up to the
        // prompt; what follows the prompt in its block the next exchange
        // would have drained unseen all the same.
        char block[kDropBlockBytes];
        const int got = m_pDevice ? m_pDevice->Read(block, static_cast<int>(sizeof block)) : 0;
        if (got <= 0) {
            ::Sleep(kPollMs);
            continue;
        }
        const void* prompt = toPrompt ? std::memchr(block, PROMPT, static_cast<std::size_t>(got)) : nullptr;
        dropped += prompt ? static_cast<std::size_t>(static_cast<const char*>(prompt) - block)
                          : static_cast<std::size_t>(got);
        prompted = promptPastLimit = prompt != nullptr;
    }
    if (dropped > 0)
        received += LoadStringWithArgument(IDS_ET_REPLY_CUT, std::to_string(dropped));
    if (promptPastLimit)
        received += PROMPT;
    return received;
}

void CEthernetTerminal::Append(const std::string& text)
{
    m_strConversation += text;
    if (m_strConversation.size() <= MAX_CONVERSATION_BYTES) {
        OnConversationAppended(text);
        return;
    }
    // Cut well below the bound, at a line start where there is one, so
    // that a long session is cut now and then rather than at every reply.
    std::size_t cut = m_strConversation.size() - MAX_CONVERSATION_BYTES * 3 / 4;
    const std::size_t lineEnd = m_strConversation.find('\n', cut);
    if (lineEnd != std::string::npos && lineEnd + 1 < m_strConversation.size())
        cut = lineEnd + 1;
    m_strConversation.erase(0, cut);
    OnConversationChanged();
}

void CEthernetTerminal::SendCommands(std::string_view script)
{
    if (!m_bConnected)
        return;
    for (const std::string& command : ScriptCommands(script)) {
        Drain();
        Append(SendAndWait(command + "\n"));
    }
}

void CEthernetTerminal::Break()
{
    if (!m_bConnected)
        return;
    const std::string reply = SendAndWait("===\n");
    Append(reply);
    if (reply.find("Cragen") == std::string::npos || reply.find("Not Pinging") != std::string::npos)
        return;
    Drain();
    Append(SendAndWait("CSTOP\n"));
}

std::vector<std::string> CEthernetTerminal::ScriptCommands(std::string_view script)
{
    std::vector<std::string> commands;
    while (!script.empty()) {
        const std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() != ';')
            commands.emplace_back(line);
    }
    return commands;
}

bool CEthernetTerminal::ReadScriptFile(const std::string& path, std::string& script)
{
    // Chosen in a file dialog, which lists pipes and devices too: one would
    // hold the window in its open, the other never end.
    const UniqueFile file = OpenRegularFileForReading(path);
    if (!file)
        return false;
    std::string bytes;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.append(chunk, n);

    std::string text;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (at != 0)
            text += '\n';
        text += line;
        at = end + 1;
    }
    script = std::move(text);
    return true;
}
