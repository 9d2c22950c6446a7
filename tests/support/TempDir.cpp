/*
 * Makes a folder with a unique name under the system's temporary folder, offers whole-file reads
 * and writes by name inside it, and removes it all at the end. Uniqueness comes from the process
 * id, a counter and a random number, with create_directory as the final judge.
 */
#include "tests/support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <unistd.h>

namespace testsupport {

namespace {

// Shared by all objects of the process; atomic, so that threads draw different numbers.
std::atomic<unsigned> g_counter{0};

} // namespace

TempDir::TempDir()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "ostrel-test-" + std::to_string(::getpid()) + "-" + std::to_string(g_counter++) + "-" +
                                 std::to_string(rd() & 0xFFFFFF);
        std::error_code ec;
        // False both for a name already taken and for an error, so either one leads to another
        // attempt with a new name, up to 100.
        if (std::filesystem::create_directory(base / name, ec)) {
            m_path = base / name;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    // With an error code remove_all reports a failure without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::vector<unsigned char> TempDir::ReadBytes(const std::string& name) const
{
    std::ifstream in(m_path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TempDir::ReadText(const std::string& name) const
{
    std::ifstream in(m_path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void TempDir::WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    std::ofstream out(m_path / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> TempDir::FileNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order, so sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace testsupport
