#pragma once
// The recent-file list of the File menu: the newest file first, kept in the
// profile section "Recent File List" as "File1", "File2"... Its menu items
// are the commands ID_FILE_MRU_FILE1 onwards; the menu resource holds one
// item per entry, which UpdateMenu labels "&1 name"... or hides, leaving a
// greyed "Recent File" while the list is empty.

#include "platform/Types.h"

#include <string>
#include <vector>

class CCmdUI;

class CRecentFileList {
public:
    CRecentFileList(std::string section, std::string entryFormat, int size, int maxDisplayLength = 40);

    // The file moves to (or joins at) the top; the oldest drops off a full
    // list.
    void Add(const std::string& path);
    void Remove(int index);
    int GetSize() const { return m_nSize; }
    // Entries in use, newest first.
    int GetCount() const { return static_cast<int>(m_files.size()); }
    // Empty for an index beyond the entries in use.
    std::string operator[](int index) const;

    void ReadList();
    void WriteList() const;

    // The menu item of the entry the update is for (its command id minus
    // ID_FILE_MRU_FILE1).
    void UpdateMenu(CCmdUI* ui) const;
    // "&1 name": the path shortened to the display length, its file name
    // kept whole.
    std::string GetDisplayName(int index) const;

private:
    std::string EntryName(int index) const;

    std::string m_strSectionName;
    std::string m_strEntryFormat;
    int m_nSize;
    int m_nMaxDisplayLength;
    std::vector<std::string> m_files;
};

// Shortens a path to `maxLength` characters by replacing folders after the
// first with "...": "/home/crew/.../Leg1.ENR". The file name is never cut.
std::string AbbreviatePathName(const std::string& path, int maxLength);
