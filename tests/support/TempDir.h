#pragma once
// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The folder with a trailing '/', as the program joins directories.
    std::string Dir() const { return m_path.string() + "/"; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

    // Whole-file helpers for checking what the code under test wrote.
    std::vector<unsigned char> ReadBytes(const std::string& name) const;
    std::string ReadText(const std::string& name) const;
    void WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) const;
    // The names of the files in the folder, sorted.
    std::vector<std::string> FileNames() const;

private:
    std::filesystem::path m_path;
};

} // namespace testsupport
