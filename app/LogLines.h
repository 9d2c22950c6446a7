#pragma once
// The text of a communication log window: at most 99 lines, the last of
// which is the unfinished line that the next text continues. A line ended by
// CR LF is kept whole; only the unfinished rest is cut into lines of 80
// characters. Text that arrives while the window is hidden is dropped.
// Worker threads append; the GUI thread reads. No Qt here.

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CLogLines {
public:
    static constexpr std::size_t MAX_LINES = 99;
    static constexpr std::size_t LINE_WIDTH = 80;

    // Appends text; false (nothing kept) while hidden. `linesAdded` is the
    // line count after less the count before.
    bool AddText(std::string_view text, int& linesAdded);

    // True when the flag changed.
    bool SetShown(bool shown);
    bool IsShown() const;

    void Clear();
    std::size_t LineCount() const;
    std::vector<std::string> Lines() const;

    // Calls fn(line) for up to `count` lines from `first` on, under the lock.
    template <class Fn>
    void ForEachLine(std::size_t first, std::size_t count, Fn&& fn) const
    {
        std::lock_guard lock(m_lock);
        for (std::size_t i = first; i < m_lines.size() && i - first < count; ++i)
            fn(m_lines[i]);
    }

private:
    mutable std::mutex m_lock;
    // Read without the lock first: a text racing with hiding may go either way.
    std::atomic<bool> m_bShown{false};
    std::deque<std::string> m_lines;
};
