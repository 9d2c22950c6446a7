/*
 * Carries an error's source position and message, and turns them into text for an error box.
 * Report builds its text through GetErrorText, then fetches the caption under the library's own
 * module state.
 */
#include "plotra/KvException.h"

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/ui/Quit.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"

#include <cstdio>
#include <vector>

CKvException::CKvException(std::string file, int line, std::string message)
    : m_strFile(std::move(file)), m_nLine(line), m_strMessage(std::move(message))
{
}

std::string CKvException::GetErrorText() const
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The format is the library's own; the message never becomes one.
    const std::string format = LoadStringText(Plotra::IDS_ERROR_TEXT) + LoadStringText(Plotra::IDS_ERROR_SOURCE);
    const std::string host = GetExecutablePath();
    // The first call only measures; the second writes into a buffer with one more byte for the
    // terminator. A format error gives a negative size and leaves this part of the text empty.
    const int size = std::snprintf(nullptr, 0, format.c_str(), host.c_str(), m_strFile.c_str(), m_nLine);
    std::string text;
    if (size > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
        std::snprintf(buffer.data(), buffer.size(), format.c_str(), host.c_str(), m_strFile.c_str(), m_nLine);
        text.assign(buffer.data(), static_cast<std::size_t>(size));
    }
    if (!m_strMessage.empty())
        text += "\n" + m_strMessage;
    return text;
}

void CKvException::Report() const
{
    const std::string text = GetErrorText();
    std::string caption;
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        caption = LoadStringText(Plotra::IDS_ERROR_CAPTION);
    }
    int exitCode = 0;
    // A quit message left in the queue would end the box's own message loop, closing it before
    // anyone could read it.
    const bool quitWaiting = TakeQuitMessage(&exitCode);
    MessageBoxText(text, caption, MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    if (quitWaiting)
        PostQuitMessage(exitCode);
}
