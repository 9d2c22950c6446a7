#pragma once
// Message boxes asked for by code that may run on any thread. One process-wide
// hook decides how they are shown: the GUI queues them for its own thread (a
// worker never waits on the GUI thread, which may be waiting on the worker),
// tests record them, and a headless run writes them to the standard error.

#include "platform/Types.h"

#include <functional>
#include <string>

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONSTOP = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONSTOP;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TYPEMASK = 0x0000000F;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The hook gets the text, the caption (may be empty) and the type flags and
// returns the button chosen.
using MessageBoxHook = std::function<int(const std::string& text, const std::string& caption, UINT type)>;

// Installs a hook and returns the one it replaces; an empty hook restores the
// headless default.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Shows a message through the current hook. The headless default writes the
// text to the standard error and answers as if the first button was chosen.
int AfxMessageBox(const std::string& text, UINT type = MB_OK);
int MessageBoxText(const std::string& text, const std::string& caption, UINT type = MB_OK);

// The answer a box of this type gives when nobody can be asked.
int DefaultMessageBoxAnswer(UINT type);
