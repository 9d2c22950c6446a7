/*
 * Splits a stream of text pieces into a bounded list of lines. The last line stays open: AddText
 * takes it out, joins the new text to it and splits the result again, all under one lock.
 */
#include "app/LogLines.h"

bool CLogLines::AddText(std::string_view text, int& linesAdded)
{
    linesAdded = 0;
    if (!m_bShown.load(std::memory_order_relaxed))
        return false;

    std::lock_guard lock(m_lock);
    const std::size_t before = m_lines.size();
    std::string buffer;
    // Rejoining the open line also finds a CR LF whose two characters came in separate texts.
    if (!m_lines.empty()) {
        buffer = std::move(m_lines.back());
        m_lines.pop_back();
    }
    buffer.append(text);

    std::size_t start = 0;
    for (std::size_t crlf; (crlf = buffer.find("\r\n", start)) != std::string::npos; start = crlf + 2)
        m_lines.emplace_back(buffer, start, crlf - start);
    // A rest of 200 characters gives lines of 80, 80 and 40; one of exactly 80 stays open.
    while (buffer.size() - start > LINE_WIDTH) {
        m_lines.emplace_back(buffer, start, LINE_WIDTH);
        start += LINE_WIDTH;
    }
    // Added even when empty, so text ending in CR LF leaves an empty open line.
    m_lines.emplace_back(buffer, start);

    while (m_lines.size() > MAX_LINES)
        m_lines.pop_front();
    // Stays 0 once the list is full, although its text changed.
    linesAdded = static_cast<int>(m_lines.size()) - static_cast<int>(before);
    return true;
}

bool CLogLines::SetShown(bool shown)
{
    std::lock_guard lock(m_lock);
    if (m_bShown.load() == shown)
        return false;
    m_bShown.store(shown);
    return true;
}

bool CLogLines::IsShown() const
{
    std::lock_guard lock(m_lock);
    return m_bShown.load();
}

void CLogLines::Clear()
{
    std::lock_guard lock(m_lock);
    m_lines.clear();
}

std::size_t CLogLines::LineCount() const
{
    std::lock_guard lock(m_lock);
    return m_lines.size();
}

std::vector<std::string> CLogLines::Lines() const
{
    std::lock_guard lock(m_lock);
    return std::vector<std::string>(m_lines.begin(), m_lines.end());
}
