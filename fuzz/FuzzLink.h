#pragma once
// The ADCP link's surroundings for the fuzz targets: a serial line whose
// input is what the harness queues (optionally only once the program has
// written, as an instrument answers), a host that records what the link
// hands it, and the link opened on such a line.

#include "core/DataQueue.h"
#include "input/EnsComHost.h"
#include "input/EnsComIO.h"
#include "options/Options.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzlink {

struct Line {
    std::vector<BYTE> input;
    bool open = false;
    // Bytes that arrive at the first write or break, as an answer.
    std::vector<BYTE> answer;
    std::string written;
};

class FuzzPort final : public ISerialPort {
public:
    explicit FuzzPort(Line& line) : m_line(line) {}
    bool Open(const std::string&) override { return m_line.open = true; }
    bool Close() override
    {
        m_line.open = false;
        return true;
    }
    bool IsOpen() const override { return m_line.open; }
    bool Configure(const SerialLineSettings&) override { return true; }
    bool InputWaiting(DWORD& count) override
    {
        count = static_cast<DWORD>(m_line.input.size());
        return true;
    }
    bool OutputQueued(DWORD& count) override
    {
        count = 0;
        return true;
    }
    int Read(BYTE* buffer, int length) override
    {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), m_line.input.size());
        std::copy_n(m_line.input.begin(), n, buffer);
        m_line.input.erase(m_line.input.begin(), m_line.input.begin() + static_cast<long>(n));
        return static_cast<int>(n);
    }
    int Write(const BYTE* data, int length) override
    {
        m_line.written.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(std::max(length, 0)));
        Answer();
        return length;
    }
    bool PurgeInput() override
    {
        m_line.input.clear();
        return true;
    }
    bool SetBreak(bool on) override
    {
        if (on)
            Answer();
        return true;
    }

private:
    void Answer()
    {
        m_line.input.insert(m_line.input.end(), m_line.answer.begin(), m_line.answer.end());
        m_line.answer.clear();
    }

    Line& m_line;
};

class Host final : public IEnsComHost {
public:
    COptions& Options() { return m_options; }
    const COptions& GetOptions() const override { return m_options; }
    bool IsStopRequested() const override { return false; }
    void AddAdcpLogText(std::string_view) override {}
    void WriteIoLog(std::string_view) override {}
    void SetReceiveTime(double) override {}
    bool IsNmeaRunning() const override { return false; }
    CDataQueue& GetTimeStampQueue() override { return m_queue; }
    void SetInstrumentMatrix(std::span<const double, 16> matrix) override
    {
        std::copy(matrix.begin(), matrix.end(), m_matrix.begin());
        ++m_matrixCount;
    }
    void SetHaveInstrumentMatrix(bool have) override { m_haveMatrix = have; }

    std::array<double, 16> m_matrix{};
    int m_matrixCount = 0;
    bool m_haveMatrix = false;

private:
    COptions m_options;
    CDataQueue m_queue;
};

// The link opened as a serial port on a fake line, with room for 8192 bytes
// each way; `answer` arrives at the program's first write or break.
struct SerialLink {
    Line line;
    CEnsComIO link;

    explicit SerialLink(IEnsComHost& host, std::string_view answer = {})
        : link(&host, std::make_unique<FuzzPort>(line))
    {
        line.answer.assign(answer.begin(), answer.end());
        SerialPortSettings settings;
        settings.m_strPortName = "/dev/fuzz";
        settings.m_dwInQueue = settings.m_dwOutQueue = 8192;
        if (!link.OpenSerial(&settings))
            std::abort();
    }
};

} // namespace fuzzlink
