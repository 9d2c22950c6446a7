// Arbitrary bytes as the ADCP command file checked before a run, and as a
// deployment name corrected by the recording page:
// - the file is refused exactly when one of its lines takes 199 characters
//   or more, its line end included (CR LF counts as one);
// - a name called safe has no '/', '\', ".." or control character;
// - the correction appends one '_' to a name of more than three characters
//   ending in three digits and '_', and leaves every other name as it was.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzSetup.h"
#include "options/Options.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using fuzzcheck::Require;

// Whether some line, with CR LF read as one line end, reaches the limit.
bool HasTooLongLine(std::string_view bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += bytes[i];
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t taken = (end == std::string::npos ? text.size() : end + 1) - start;
        if (taken >= 199)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

bool IsSafeByRule(std::string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F || (c == '.' && i + 1 < name.size() && name[i + 1] == '.'))
            return false;
    }
    return true;
}

bool EndsInThreeDigitsAndUnderscore(std::string_view name)
{
    if (name.size() < 4 || name.back() != '_')
        return false;
    for (std::size_t i = name.size() - 4; i < name.size() - 1; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsetup::AnswerMessageBoxes();
    static COptions* options = new COptions(); // one store for the whole run: building its table is costly
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = fuzzfiles::Folder() + "commands.txt";
    if (!fuzzfiles::WriteBytes(file, data, size))
        return 0;
    options->ADCPSetupMethod = ADCP_SETUP_COMMAND_FILE;
    options->AdcpConfigFilename = file;
    Require(options->CheckCommandFile() == !HasTooLongLine(bytes));

    const std::string name(bytes);
    Require(CRecSetup::IsSafeDeploymentName(name) == IsSafeByRule(name));
    options->DeploymentName = name;
    options->m_RecSetup.FixDeploymentName();
    Require(options->DeploymentName == (EndsInThreeDigitsAndUnderscore(name) ? name + "_" : name));
    return 0;
}
