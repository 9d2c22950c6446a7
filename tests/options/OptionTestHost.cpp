/*
 * Gives the option tests a closed world: temporary folders, a registry file of their own, a fixed
 * list of serial ports, and recorded progress boxes and file dialogs. The constructor puts the
 * object in place as the current host and keeps the previous host and lister, which the destructor
 * restores, so nested hosts must end in reverse order. A progress box shares its record with the
 * host, so a test can still read the steps after the box is gone.
 */
#include "tests/options/OptionTestHost.h"

#include "options/Options.h"

#include <filesystem>

namespace optiontest {

namespace {

class RecordedProgress : public IOptionProgress {
public:
    explicit RecordedProgress(std::shared_ptr<ProgressRecord> record) : m_record(std::move(record)) {}
    ~RecordedProgress() override { m_record->closed = true; }
    void Step() override { ++m_record->steps; }

private:
    std::shared_ptr<ProgressRecord> m_record;
};

} // namespace

std::vector<std::string> OptionTexts(const COptions& options)
{
    std::vector<std::string> texts;
    for (const OptionEntry& e : options.GetOptionTable()) {
        if (e.id == OPT_END)
            break;
        std::string text;
        options.GetOptionText(e, text);
        texts.push_back(std::to_string(e.id) + "=" + text);
    }
    return texts;
}

TestOptionHost::TestOptionHost(std::vector<std::string> serialPorts)
    : m_userFolder(m_dir.Path() + "/user/"), m_programFolder(m_dir.Path() + "/program/")
{
    std::filesystem::create_directories(m_userFolder);
    std::filesystem::create_directories(m_programFolder);
    // The variable stays set for as long as the host lives, since m_registry owns the scope.
    m_registry = std::make_unique<testsupport::ScopedEnv>("OSTREL_REGISTRY_FILE", m_dir.File("Registry.ini").c_str());
    m_previous = SetOptionHost(this);
    m_previousLister = SetSerialPortLister([serialPorts] { return serialPorts; });
}

TestOptionHost::~TestOptionHost()
{
    SetSerialPortLister(m_previousLister);
    SetOptionHost(m_previous);
}

std::string TestOptionHost::Write(const std::string& name, const std::string& bytes) const
{
    std::filesystem::create_directories(std::filesystem::path(m_dir.File(name)).parent_path());
    return m_dir.Write(name, bytes);
}

std::unique_ptr<IOptionProgress> TestOptionHost::BeginProgress(const std::string& title, int lower, int upper,
                                                               int step)
{
    auto record = std::make_shared<ProgressRecord>();
    *record = ProgressRecord{title, lower, upper, step, 0, false};
    m_progress.push_back(record);
    return std::make_unique<RecordedProgress>(record);
}

bool TestOptionHost::ChooseFile(const OptionFileDialog& dialog, std::string& path)
{
    // Recorded before the answer is looked up, so cancelled dialogs are listed too.
    m_dialogs.push_back(dialog);
    if (m_answers.empty())
        return false;
    // Copied, because pop_front destroys the element. With an empty queue or an empty answer the
    // dialog counts as cancelled and path is left untouched.
    const std::string answer = m_answers.front();
    m_answers.pop_front();
    if (answer.empty())
        return false;
    path = answer;
    return true;
}

} // namespace optiontest
