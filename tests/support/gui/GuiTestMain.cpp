#include "platform/ui/WinApp.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The per-user data folder (registry file, crash reports) of a test run is a
// fresh folder of its own, so no test reads or writes the user's real files.
class PerUserDataFolder {
public:
    PerUserDataFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-tests-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            m_folder = pattern;
            setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
            unsetenv("OSTREL_REGISTRY_FILE");
        }
    }
    ~PerUserDataFolder()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    PerUserDataFolder(const PerUserDataFolder&) = delete;
    PerUserDataFolder& operator=(const PerUserDataFolder&) = delete;

private:
    std::string m_folder;
};

} // namespace

int main(int argc, char** argv)
{
    PerUserDataFolder userData;
    testing::InitGoogleMock(&argc, argv);
    CGuiApplication gui(argc, argv);
    return RUN_ALL_TESTS();
}
