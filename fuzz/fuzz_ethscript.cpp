// Arbitrary bytes as a script file loaded into the Ethernet terminal: the
// reading ends at the end of the file, and the commands sent are the file's
// lines in order (ended by LF, a CR before it dropped, and a CR left at the
// end dropped when the commands are taken from the edit's text), long lines
// whole, without empty lines and lines beginning ';'.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "input/EthernetTerminal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> Commands(std::string_view file)
{
    std::vector<std::string> commands;
    std::size_t at = 0;
    while (at < file.size()) {
        std::size_t end = file.find('\n', at);
        if (end == std::string_view::npos)
            end = file.size();
        std::string_view line = file.substr(at, end - at);
        at = end + 1;
        for (int k = 0; k < 2 && !line.empty() && line.back() == '\r'; ++k)
            line.remove_suffix(1);
        if (!line.empty() && line.front() != ';')
            commands.emplace_back(line);
    }
    return commands;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzfiles::Folder() + "script.txt";
    if (!fuzzfiles::WriteBytes(path, data, size))
        return 0;
    std::string script;
    fuzzcheck::Require(CEthernetTerminal::ReadScriptFile(path, script));
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    fuzzcheck::Require(CEthernetTerminal::ScriptCommands(script) == Commands(file));
    return 0;
}
