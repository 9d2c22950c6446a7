#pragma once
// A collect document for tests of the ADCP link: options at their built-in
// defaults, a stop flag the test sets, and everything the link hands over
// (log-window text, I/O log lines, receive times, time stamps, the
// instrument matrix) recorded.

#include "core/DataQueue.h"
#include "input/EnsComHost.h"
#include "options/Options.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class EnsComTestHost final : public IEnsComHost {
public:
    const COptions& GetOptions() const override { return opts; }
    bool IsStopRequested() const override { return stop || (stopWhen && stopWhen()); }

    void AddAdcpLogText(std::string_view text) override
    {
        std::lock_guard hold(m_lock);
        m_window += text;
    }
    void WriteIoLog(std::string_view message) override
    {
        std::lock_guard hold(m_lock);
        m_ioLog.emplace_back(message);
    }
    void SetReceiveTime(double seconds) override
    {
        std::lock_guard hold(m_lock);
        m_receiveTimes.push_back(seconds);
    }
    bool IsNmeaRunning() const override { return nmeaRunning; }
    CDataQueue& GetTimeStampQueue() override { return timeStamps; }
    void SetInstrumentMatrix(std::span<const double, 16> values) override
    {
        std::lock_guard hold(m_lock);
        std::copy(values.begin(), values.end(), m_matrix.begin());
        ++m_matrixSets;
    }
    void SetHaveInstrumentMatrix(bool have) override
    {
        std::lock_guard hold(m_lock);
        m_haveMatrix = have;
        ++m_haveMatrixSets;
    }

    std::string Window() const
    {
        std::lock_guard hold(m_lock);
        return m_window;
    }
    std::vector<std::string> IoLog() const
    {
        std::lock_guard hold(m_lock);
        return m_ioLog;
    }
    bool IoLogHas(const std::string& line) const
    {
        const auto log = IoLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    std::vector<double> ReceiveTimes() const
    {
        std::lock_guard hold(m_lock);
        return m_receiveTimes;
    }
    bool HaveMatrix() const
    {
        std::lock_guard hold(m_lock);
        return m_haveMatrix;
    }
    int HaveMatrixSets() const
    {
        std::lock_guard hold(m_lock);
        return m_haveMatrixSets;
    }
    int MatrixSets() const
    {
        std::lock_guard hold(m_lock);
        return m_matrixSets;
    }
    std::array<double, 16> Matrix() const
    {
        std::lock_guard hold(m_lock);
        return m_matrix;
    }
    void ClearLogs()
    {
        std::lock_guard hold(m_lock);
        m_window.clear();
        m_ioLog.clear();
    }

    COptions opts;
    std::atomic<bool> stop{false};
    // Asked on the link's own thread at each look at the stop: a stop that
    // comes once the link has got so far.
    std::function<bool()> stopWhen;
    std::atomic<bool> nmeaRunning{false};
    CDataQueue timeStamps;

private:
    mutable std::mutex m_lock;
    std::string m_window;
    std::vector<std::string> m_ioLog;
    std::vector<double> m_receiveTimes;
    bool m_haveMatrix = false;
    int m_haveMatrixSets = 0;
    int m_matrixSets = 0;
    std::array<double, 16> m_matrix{};
};
