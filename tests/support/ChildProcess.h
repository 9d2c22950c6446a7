#pragma once
// Running a piece of a test in a process of its own: code that could loop or
// wait for ever fails the test instead of hanging it, and a process can give
// up rights that the rest of the test keeps.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace testsupport {

// Runs `body` in a child process and hands back the text it returned;
// nothing when the child did not return it within `limit` (it is then
// killed) or ended otherwise (a crash, an exception). The child ends
// without running the parent's exit handlers.
std::optional<std::string> RunInChild(const std::function<std::string()>& body,
                                      std::chrono::seconds limit = std::chrono::seconds(10));

// Makes a process running as root meet file permissions as a user does, by
// dropping its right to pass over them (for a child of RunInChild). True
// when the permissions now hold for the process.
bool MeetFilePermissions();

} // namespace testsupport
