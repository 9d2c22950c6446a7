#pragma once
// An option host for tests: folders in a temporary directory, the version
// text, a recorded progress box and file dialogs answered from a queue. It
// installs itself, points the registry store into its folder and lists the
// serial ports it is given.

#include "options/OptionHost.h"
#include "options/SerialPortList.h"
#include "tests/support/TempFiles.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class COptions;

namespace optiontest {

// Every option as a save would write it, "id=text", in table order.
std::vector<std::string> OptionTexts(const COptions& options);

struct ProgressRecord {
    std::string title;
    int lower = 0;
    int upper = 0;
    int step = 0;
    int steps = 0;
    bool closed = false;
};

class TestOptionHost : public IOptionHost {
public:
    explicit TestOptionHost(std::vector<std::string> serialPorts = {});
    ~TestOptionHost() override;

    std::string GetUserDataFolder() override { return m_userFolder; }
    std::string GetProgramFolder() override { return m_programFolder; }
    std::string GetVersion() override { return m_version; }
    std::unique_ptr<IOptionProgress> BeginProgress(const std::string& title, int lower, int upper, int step) override;
    bool ChooseFile(const OptionFileDialog& dialog, std::string& path) override;

    // The next dialog chooses this path; an empty text cancels it.
    void AnswerDialog(const std::string& path) { m_answers.push_back(path); }

    // Writes a file below the temporary folder, creating its folders.
    std::string Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const { return m_dir.Read(name); }

    // A file in the user data folder or in the program folder.
    std::string UserFile(const std::string& name) const { return m_userFolder + name; }
    std::string ProgramFile(const std::string& name) const { return m_programFolder + name; }

    testsupport::TempDir m_dir;
    std::string m_userFolder;
    std::string m_programFolder;
    std::string m_version = "Version 7.8.9";
    std::vector<std::shared_ptr<ProgressRecord>> m_progress;
    std::vector<OptionFileDialog> m_dialogs;

private:
    std::deque<std::string> m_answers;
    IOptionHost* m_previous;
    SerialPortLister m_previousLister;
    std::unique_ptr<testsupport::ScopedEnv> m_registry;
};

} // namespace optiontest
