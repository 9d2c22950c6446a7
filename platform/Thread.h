#pragma once
// Named threads. The name shows in debuggers, `top -H` and crash reports;
// the system keeps at most 15 bytes of it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

constexpr std::size_t MAX_THREAD_NAME_LENGTH = 15;

// Names the calling thread, cut to MAX_THREAD_NAME_LENGTH bytes (never inside
// a UTF-8 character).
void SetCurrentThreadName(std::string_view name);
// The calling thread's name as the system holds it.
std::string GetCurrentThreadName();

// Starts a joinable thread that names itself and runs `body`. Throws
// std::system_error, as std::thread does, when no thread can be created.
std::thread StartNamedThread(std::string name, std::function<void()> body);

// Starts a detached named thread, which cleans up after itself when `body`
// returns; false when no thread could be created.
bool StartDetachedThread(std::string name, std::function<void()> body);
