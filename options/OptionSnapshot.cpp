#include "options/Options.h"

namespace {

template <class T>
T& At(const OptionEntry& e)
{
    return *static_cast<T*>(e.member);
}

} // namespace

void COptions::TakeSnapshot()
{
    // A snapshot left over from an edit that never ended would put stale
    // values back, so a new one replaces it.
    m_SnapshotList.clear();
    for (const OptionEntry& e : m_OptionTable) {
        if (e.id == OPT_END)
            break;
        OptionSnapshotValue v;
        switch (e.type) {
        case OptionType::Flag:
        case OptionType::Int:
        case OptionType::Parity:
        case OptionType::StopBits:
        case OptionType::TableVer:
            v.n = At<int>(e);
            break;
        case OptionType::Flag8:
            v.n = At<bool>(e) ? 1 : 0;
            break;
        case OptionType::Byte:
            v.n = At<BYTE>(e);
            break;
        case OptionType::UInt:
            v.n = At<UINT>(e);
            break;
        case OptionType::Real:
            v.d = At<double>(e);
            break;
        case OptionType::Text:
        case OptionType::ProgVer:
            v.s = At<std::string>(e);
            break;
        case OptionType::None:
            continue;
        }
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
        const OptionSnapshotValue& v = *next++;
        switch (e.type) {
        case OptionType::Flag:
        case OptionType::Int:
        case OptionType::Parity:
        case OptionType::StopBits:
        case OptionType::TableVer:
            At<int>(e) = static_cast<int>(v.n);
            break;
        case OptionType::Flag8:
            At<bool>(e) = v.n != 0;
            break;
        case OptionType::Byte:
            At<BYTE>(e) = static_cast<BYTE>(v.n);
            break;
        case OptionType::UInt:
            At<UINT>(e) = static_cast<UINT>(v.n);
            break;
        case OptionType::Real:
            At<double>(e) = v.d;
            break;
        case OptionType::Text:
        case OptionType::ProgVer:
            At<std::string>(e) = v.s;
            break;
        case OptionType::None:
            break;
        }
    }
    m_SnapshotList.clear();
}

void COptions::FreeSnapshot()
{
    m_SnapshotList.clear();
}
