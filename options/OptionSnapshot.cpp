#include "options/Options.h"

void COptions::TakeSnapshot()
{
    // A snapshot left over from an edit that never ended would put stale
    // values back, so a new one replaces it.
    m_SnapshotList.clear();
    for (const OptionEntry& e : m_OptionTable) {
        if (e.id == OPT_END)
            break;
        if (e.type == OptionType::None)
            continue;
        OptionValue v;
        LoadValue(e, v);
        m_SnapshotList.push_back(std::move(v));
    }
}

void COptions::RestoreSnapshot()
{
    auto next = m_SnapshotList.begin();
    for (const OptionEntry& e : m_OptionTable) {
        if (e.id == OPT_END || next == m_SnapshotList.end())
            break;
        if (e.type == OptionType::None)
            continue;
        StoreValue(e, *next++);
    }
    m_SnapshotList.clear();
}

void COptions::FreeSnapshot()
{
    m_SnapshotList.clear();
}
