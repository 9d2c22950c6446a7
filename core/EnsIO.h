#pragma once
// An ensemble source: a stream that frames ensembles into its own record.

#include "core/Ens.h"
#include "core/Io.h"

#include <memory>

// Results of GetNextEnsemble and GetPrevEnsemble.
constexpr int ENS_IO_READY = 0;          // an ensemble is ready in the source's record
constexpr int ENS_IO_CHECKSUM_ERROR = 1; // repositioned after a bad checksum; try again at once
constexpr int ENS_IO_NO_EARLIER_FILE = 2;
constexpr int ENS_IO_NOTHING_TO_READ = 4; // no file, end of data, a short read or no memory

class CEnsIO : public CIo {
public:
    CEnsIO();
    ~CEnsIO() override;
    CEnsIO(const CEnsIO&) = delete;
    CEnsIO& operator=(const CEnsIO&) = delete;

    virtual bool IsEnabled() { return m_bEnabled != 0; }
    virtual void Enable() { m_bEnabled = 1; }
    virtual void Disable() { m_bEnabled = 0; }
    virtual int GetNextEnsemble() { return 0; }
    virtual int GetPrevEnsemble() { return 0; }

    // The source's own record: the last ensemble framed. Null only when it
    // could not be created, and then the source is disabled.
    CEns* GetEns() { return m_pEns.get(); }
    const CEns* GetEns() const { return m_pEns.get(); }

protected:
    BYTE m_bEnabled = 0;
    std::unique_ptr<CEns> m_pEns;
};
