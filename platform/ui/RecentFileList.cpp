/*
 * Keeps recent paths in memory, newest first, without duplicates and never more than m_nSize. Add
 * and Remove change only this list; ReadList and WriteList carry it from and to the profile, so
 * changes last only once WriteList has run. UpdateMenu labels, greys or hides one menu item at a
 * time from the same list.
 */
#include "platform/ui/RecentFileList.h"

#include "platform/Registry.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/StdIds.h"

#include <QAction>

#include <algorithm>
#include <cstdio>

// A negative size counts as 0, and a list of size 0 ignores Add.
CRecentFileList::CRecentFileList(std::string section, std::string entryFormat, int size, int maxDisplayLength)
    : m_strSectionName(std::move(section)), m_strEntryFormat(std::move(entryFormat)), m_nSize(std::max(size, 0)),
      m_nMaxDisplayLength(maxDisplayLength)
{
}

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty() || m_nSize == 0)
        return;
    // Removing the path first makes a repeated file move up instead of appearing twice: adding C
    // to A, B, C gives C, A, B. Paths are compared exactly, including case.
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
    m_files.insert(m_files.begin(), path);
    if (static_cast<int>(m_files.size()) > m_nSize)
        m_files.resize(static_cast<std::size_t>(m_nSize));
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < GetCount())
        m_files.erase(m_files.begin() + index);
}

std::string CRecentFileList::operator[](int index) const
{
    return index >= 0 && index < GetCount() ? m_files[static_cast<std::size_t>(index)] : std::string();
}

std::string CRecentFileList::EntryName(int index) const
{
    char name[64];
    // Entries are numbered from 1: index 0 with the format "File%d" gives "File1". The format must
    // take exactly one int; longer names are cut to 63 characters.
    std::snprintf(name, sizeof name, m_strEntryFormat.c_str(), index + 1);
    return name;
}

void CRecentFileList::ReadList()
{
    m_files.clear();
    for (int i = 0; i < m_nSize; ++i) {
        const std::string path = GetProfileString(m_strSectionName, EntryName(i));
        // Empty slots and repeats are skipped and the rest closes up, so "a", "", "a", "b" is read
        // as a, b.
        if (!path.empty() && std::find(m_files.begin(), m_files.end(), path) == m_files.end())
            m_files.push_back(path);
    }
}

void CRecentFileList::WriteList() const
{
    // Slots no longer used are emptied, so that a removed file stays away.
    for (int i = 0; i < m_nSize; ++i)
        WriteProfileString(m_strSectionName, EntryName(i), (*this)[i]);
}

std::string CRecentFileList::GetDisplayName(int index) const
{
    return "&" + std::to_string(index + 1) + " " + AbbreviatePathName((*this)[index], m_nMaxDisplayLength);
}

void CRecentFileList::UpdateMenu(CCmdUI* ui) const
{
    if (!ui)
        return;
    const int index = static_cast<int>(ui->m_nID) - static_cast<int>(ID_FILE_MRU_FILE1);
    // May be null; then only the text and the enabled state are set.
    QAction* item = ui->m_pMenuItem;
    if (index < GetCount()) {
        ui->SetText(GetDisplayName(index));
        ui->Enable(TRUE);
        if (item)
            item->setVisible(true);
        return;
    }
    // The first item stays as a greyed placeholder of the empty list.
    if (index == 0) {
        ui->SetText("Recent File");
        ui->Enable(FALSE);
        if (item)
            item->setVisible(true);
        return;
    }
    ui->Enable(FALSE);
    if (item)
        item->setVisible(false);
}

// A maxLength of 0 or less means no limit. Paths with no folder between the first one and the file
// name come back whole. With a limit of 25, "/home/crew/logs/2020/Leg1.ENR" (29 characters)
// becomes "/home/.../2020/Leg1.ENR" (23), because adding "logs/" would make 28. The result can
// still exceed the limit when the first folder and the file name alone are too long.
std::string AbbreviatePathName(const std::string& path, int maxLength)
{
    if (maxLength <= 0 || static_cast<int>(path.size()) <= maxLength)
        return path;
    const auto lastSlash = path.rfind('/');
    if (lastSlash == std::string::npos)
        return path;
    const std::string fileName = path.substr(lastSlash + 1);
    // The first folder (after a leading '/') is kept as the anchor.
    const auto firstEnd = path.find('/', path.front() == '/' ? 1 : 0);
    if (firstEnd == std::string::npos || firstEnd >= lastSlash)
        return path;
    const std::string head = path.substr(0, firstEnd + 1);
    // Keep as many trailing folders as fit.
    std::string tail = fileName;
    std::size_t end = lastSlash;
    // Walks back from the file name one folder at a time; `end` is the slash before the part kept
    // so far.
    while (end > firstEnd) {
        const auto start = path.rfind('/', end - 1);
        if (start == std::string::npos || start < firstEnd)
            break;
        const std::string candidate = path.substr(start + 1, end - start) + tail;
        // The 4 is the length of ".../".
        if (static_cast<int>(head.size() + 4 + candidate.size()) > maxLength)
            break;
        tail = candidate;
        end = start;
    }
    // "..." that stands for no more than it takes shortens nothing.
    if (end == firstEnd || head.size() + 4 + tail.size() >= path.size())
        return path;
    return head + ".../" + tail;
}
