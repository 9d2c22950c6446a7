/*
 * Turns single losses into runs: the first loss queues FAILED, later ones only add to the count,
 * and Written or Closed ends the run with its total.
 */
#include "core/RecordLoss.h"

#include <algorithm>
#include <utility>

bool CRecordLoss::InDoubtLost(const std::string& file)
{
    // Zeroed as it is read, so that a second call cannot count the same records again.
    const int lost = std::exchange(m_nInDoubt, 0);
    if (lost > 0)
        Lost(lost, file);
    return lost > 0;
}

void CRecordLoss::Lost(int records, const std::string& file)
{
    if (!m_bRun) {
        m_bRun = true;
        m_nRunRecords = 0;
        m_strRunFile = file;
        m_news.push_back({Event::FAILED, file, 0});
    }
    m_nRunRecords += std::max(records, 0);
}

void CRecordLoss::Written()
{
    if (!m_bRun)
        return;
    m_bRun = false;
    m_news.push_back({Event::RESUMED, m_strRunFile, m_nRunRecords});
}

void CRecordLoss::Closed()
{
    if (!m_bRun)
        return;
    m_bRun = false;
    m_news.push_back({Event::CLOSED, m_strRunFile, m_nRunRecords});
}

CRecordLoss::News CRecordLoss::TakeNews()
{
    return std::exchange(m_news, {});
}
