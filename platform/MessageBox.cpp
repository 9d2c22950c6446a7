/*
 * Routes message boxes from whichever thread asks to one process-wide hook, or to standard error
 * with a fixed answer when none is installed.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_hookLock;
MessageBoxHook g_hook;

int HeadlessMessageBox(const std::string& text, const std::string& caption, UINT type)
{
    if (caption.empty())
        std::fprintf(stderr, "%s\n", text.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return DefaultMessageBoxAnswer(type);
}

} // namespace

int DefaultMessageBoxAnswer(UINT type)
{
    // The mask drops icon and modality flags: MB_YESNO | MB_ICONQUESTION is 0x24, leaves 4, and
    // answers IDYES.
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard lock(g_hookLock);
    MessageBoxHook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}

int MessageBoxText(const std::string& text, const std::string& caption, UINT type)
{
    // The copy keeps the callable alive while another thread replaces the hook. A replaced hook
    // may therefore still be running after SetMessageBoxHook has returned it.
    MessageBoxHook hook;
    {
        std::lock_guard lock(g_hookLock);
        hook = g_hook;
    }
    // The hook runs outside the lock: it may show a dialog or install another hook.
    if (hook)
        return hook(text, caption, type);
    return HeadlessMessageBox(text, caption, type);
}

int AfxMessageBox(const std::string& text, UINT type)
{
    return MessageBoxText(text, std::string(), type);
}
