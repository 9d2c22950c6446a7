#pragma once
// Binary ensembles framed from the instrument tools' serial port, for the
// heading-alignment measurement, which listens to a pinging instrument. The
// framing keeps its state across calls: a call uses the bytes at hand and
// the next one goes on where it stopped.

#include "core/Ens.h"
#include "input/EnsFramer.h"
#include "input/OstrelSerialCommand.h"

class CSerialEns : public COstrelSerialCommand {
public:
    static constexpr int READ_AHEAD_SIZE = 4096;

    using COstrelSerialCommand::COstrelSerialCommand;

    void ResetParser();
    // 0 when an ensemble is complete and valid in GetEns(); 1 when the bytes
    // available do not complete one. A failed checksum drops that ensemble
    // and the hunt goes on within the same call.
    int GetNextEnsemble();

    CEns& GetEns() { return m_ens; }
    const CEns& GetEns() const { return m_ens; }
    int GetState() const { return m_framer.GetState(); }

private:
    CEns m_ens;
    CEnsFramer m_framer;
    BYTE m_readAhead[READ_AHEAD_SIZE] = {};
    int m_nFill = 0;
    int m_nReadPos = 0;
};
