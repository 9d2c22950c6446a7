// Arbitrary bytes as the ADCP command file checked before a run, and as a
// deployment name corrected by the recording page.

#include "options/Options.h"
#include "platform/MessageBox.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static COptions* options = [] {
        SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return IDOK; });
        return new COptions(); // one store for the whole run: building its table is costly
    }();
    const std::string file = "/tmp/ostrel-fuzz-commands-" + std::to_string(getpid()) + ".txt";
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    options->ADCPSetupMethod = 1;
    options->AdcpConfigFilename = file;
    (void)options->CheckCommandFile();
    std::remove(file.c_str());

    options->DeploymentName.assign(reinterpret_cast<const char*>(data), size);
    (void)CRecSetup::IsSafeDeploymentName(options->DeploymentName);
    options->m_RecSetup.FixDeploymentName();
    return 0;
}
