#pragma once
// The GUI benchmarks' start: the program's Qt application (offscreen unless
// a platform is chosen) lives while the benchmarks the command line selects
// run through the reporter.

#include "bench/BenchRatio.h"
#include "platform/ui/WinApp.h"

// False for a command line with arguments the library does not know.
inline bool RunGuiBenchmarks(int argc, char** argv, CMedianReporter& reporter)
{
    UseOffscreenUnlessSet();
    CGuiApplication gui(argc, argv);
    return RunBenchmarks(argc, argv, reporter);
}
