#include "platform/ui/Quit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <optional>

namespace {

std::optional<int> g_pendingQuit;

} // namespace

void PostQuitMessage(int exitCode)
{
    g_pendingQuit = exitCode;
    // The loop ends when it next turns, not inside the handler that asked.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (g_pendingQuit)
            QCoreApplication::exit(*std::exchange(g_pendingQuit, std::nullopt));
    });
}

bool TakeQuitMessage(int* exitCode)
{
    if (!g_pendingQuit)
        return false;
    if (exitCode)
        *exitCode = *g_pendingQuit;
    g_pendingQuit.reset();
    return true;
}
