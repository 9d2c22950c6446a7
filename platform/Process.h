#pragma once
// Starting other programs: always with an argument vector (posix_spawn),
// never through a shell, so that no text in a path or option can become a
// command. A started program runs on by itself; it is reaped in the
// background when it ends.

#include <functional>
#include <string>
#include <vector>

// Why a start failed, in the numbers the program's messages know.
constexpr int SPAWN_OUT_OF_RESOURCES = 0;
constexpr int SPAWN_FILE_NOT_FOUND = 2;
constexpr int SPAWN_PATH_NOT_FOUND = 3;
constexpr int SPAWN_BAD_FORMAT = 11;
constexpr int SPAWN_OTHER_ERROR = 31;

// The failure number of an errno value from a start.
int SpawnErrorCode(int err);

// Starts argv[0] (looked up in PATH when it holds no '/') with the whole
// vector as its arguments. The program gets no descriptor of ours beyond
// standard input, output and error. 0 on success, else the errno value.
int SpawnProcess(const std::vector<std::string>& argv);
// The same; once the program ends, `onExit` is called on a thread of its own
// with its exit status (-1 when a signal ended it).
int SpawnProcess(const std::vector<std::string>& argv, std::function<void(int status)> onExit);

// The path an editor is handed for `file`: absolute, so that no file name
// reads as an option or a command of the editor.
std::string EditorFilePath(const std::string& file);
// The ways to open a text file from a program with no terminal, in the
// order to try them: the desktop's choice (xdg-open), then $VISUAL, then
// $EDITOR, each inside a terminal emulator (x-terminal-emulator -e), since
// an editor may need one. A variable names a program and its arguments
// split at blanks ("emacs -nw"), unless the whole of it names a program;
// an editor whose program is not found is left out. The file is
// EditorFilePath(file), last, after "--" for an editor known to take one.
std::vector<std::vector<std::string>> TextEditorCommands(const std::string& file);
// Opens a text file with the first of TextEditorCommands that opens it,
// without waiting for any: xdg-open's exit status tells whether the desktop
// had a program for it; a terminal emulator counts once it started. `done`
// is called once, on this thread or another, with whether anything opened.
void OpenTextFile(const std::string& file, std::function<void(bool opened)> done);
