#pragma once
// Where the ADCP thread hands every ensemble it records besides the raw
// file: the ASCII ensemble output when the raw stage is that output's source.
// The output lives with the processing stages; the thread sees only this.

#include "core/Ens.h"

#include <string>

class IAdcpEnsembleOutput {
public:
    virtual ~IAdcpEnsembleOutput() = default;

    // Opens the enabled devices when the thread is created. One that does
    // not open is shown and logged once, named after `stage`, and tried
    // again by Retry; it never stops the recording.
    virtual void Start(const std::string& stage) = 0;
    // Called on every pass of the thread's loop: tries the devices that are
    // not open, at most once a second.
    virtual void Retry() = 0;
    // One recorded ensemble, on the ADCP thread. Device errors are the
    // output's to log; they never stop the recording.
    virtual void Output(CEns& ens) = 0;
    // At the end of the run, on the ADCP thread (or after a failed creation).
    virtual void Close() = 0;
};
