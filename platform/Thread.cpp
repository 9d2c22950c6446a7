/*
 * Starts threads that set their own name and a crash stack before running the given function,
 * either joinable or detached.
 */
#include "platform/Thread.h"

#include "platform/CrashReport.h"

#include <pthread.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace {

std::string CutName(std::string_view name)
{
    std::size_t n = std::min(name.size(), MAX_THREAD_NAME_LENGTH);
    // name[n] is the first byte dropped; while it continues a character, the cut moves back. With
    // 14 ASCII letters and a two-byte character, n goes from 15 to 14 and the whole character is
    // left out.
    if (n < name.size())
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
    return std::string(name.substr(0, n));
}

} // namespace

void SetCurrentThreadName(std::string_view name)
{
    pthread_setname_np(pthread_self(), CutName(name).c_str());
}

std::string GetCurrentThreadName()
{
    char buffer[MAX_THREAD_NAME_LENGTH + 1] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0)
        return {};
    return buffer;
}

std::thread StartNamedThread(std::string name, std::function<void()> body)
{
    return std::thread([name = std::move(name), body = std::move(body)] {
        SetCurrentThreadName(name);
        // Built on the new thread and declared before the call, so it lives until `body` has
        // returned.
        ThreadCrashStack crashStack;
        body();
    });
}

bool StartDetachedThread(std::string name, std::function<void()> body)
{
    try {
        // The handlers cover only the start of the thread. An exception that leaves `body` is on
        // the new thread and ends the program.
        StartNamedThread(std::move(name), std::move(body)).detach();
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
