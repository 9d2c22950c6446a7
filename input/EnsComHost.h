#pragma once
// What the ADCP link needs of the collect document that owns its run. The
// document implements it; the link calls it from the ADCP thread only, so
// every operation must be safe to call from a worker thread.

#include <span>
#include <string_view>

class COptions;
class CDataQueue;

class IEnsComHost {
public:
    virtual ~IEnsComHost() = default;

    // The run's options, read without a lock (they do not change while a
    // run goes on).
    virtual const COptions& GetOptions() const = 0;
    // The document's stop flag: every wait inside a command exchange or a
    // wake-up ends as soon as it is set.
    virtual bool IsStopRequested() const = 0;

    // Appends text to the ADCP communication log window.
    virtual void AddAdcpLogText(std::string_view text) = 0;
    // Writes a line to the run's I/O logs (nothing when recording is
    // disabled, the backup log too with dual recording folders).
    virtual void WriteIoLog(std::string_view message) = 0;

    // The PC time (seconds since 1970) at which the first byte of an
    // ensemble arrived.
    virtual void SetReceiveTime(double seconds) = 0;

    // Whether the NMEA input runs, and the queue through which it gets one
    // time record per ping.
    virtual bool IsNmeaRunning() const = 0;
    virtual CDataQueue& GetTimeStampQueue() = 0;

    // The instrument's own beam transformation matrix, sixteen values row by
    // row, and whether one was read whole.
    virtual void SetInstrumentMatrix(std::span<const double, 16> matrix) = 0;
    virtual void SetHaveInstrumentMatrix(bool have) = 0;
};

class CRunDocument;

// The link's view of a collection run document: every call goes straight
// to the document, which keeps all the state.
class CRunDocEnsComHost final : public IEnsComHost {
public:
    explicit CRunDocEnsComHost(CRunDocument& doc) : m_doc(doc) {}

    const COptions& GetOptions() const override;
    bool IsStopRequested() const override;
    void AddAdcpLogText(std::string_view text) override;
    void WriteIoLog(std::string_view message) override;
    void SetReceiveTime(double seconds) override;
    bool IsNmeaRunning() const override;
    CDataQueue& GetTimeStampQueue() override;
    void SetInstrumentMatrix(std::span<const double, 16> matrix) override;
    // A matrix read whole is marked present by SetInstrumentMatrix, which
    // follows; a failed read clears the one of an earlier wake-up.
    void SetHaveInstrumentMatrix(bool have) override;

private:
    CRunDocument& m_doc;
};
