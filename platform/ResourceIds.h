#pragma once
// A build-time check of a module's resource tables: each resource id of one
// kind is defined once in the module's table. The tables are constexpr, so
// a clash stops the build where it was written, before the start check of
// the module's resources would refuse to run the program:
//
//   static_assert(ResourceIdsUnique(kStrings), "a string id is defined twice");
//
// Tables whose resources span several entries (dialogs, menus, accelerator
// tables) say which entries begin a resource.

#include "platform/Types.h"

#include <algorithm>
#include <array>
#include <cstddef>

// True when no two entries that begin a resource have the same id.
// `idOf(entry)` gives an entry's id; `begins(entries, i)` whether entry i
// begins a resource.
template <class Entry, std::size_t N, class IdOf, class Begins>
consteval bool ResourceIdsUnique(const Entry (&entries)[N], IdOf idOf, Begins begins)
{
    std::array<UINT, N> ids{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (begins(entries, i))
            ids[count++] = idOf(entries[i]);
    }
    std::sort(ids.begin(), ids.begin() + count);
    return std::adjacent_find(ids.begin(), ids.begin() + count) == ids.begin() + count;
}

// Tables of one entry per resource, with the id in `id` (strings, bitmaps).
template <class Entry, std::size_t N>
consteval bool ResourceIdsUnique(const Entry (&entries)[N])
{
    return ResourceIdsUnique(entries, [](const Entry& e) { return static_cast<UINT>(e.id); },
        [](const Entry (&)[N], std::size_t) { return true; });
}

// Tables whose resources are runs of entries with the same id in the member
// `field` (menus, accelerator tables): a second run of an id defines it twice.
template <class Entry, std::size_t N, class Field>
consteval bool ResourceRunsUnique(const Entry (&entries)[N], Field Entry::*field)
{
    return ResourceIdsUnique(entries, [field](const Entry& e) { return static_cast<UINT>(e.*field); },
        [field](const Entry (&all)[N], std::size_t i) { return i == 0 || all[i].*field != all[i - 1].*field; });
}
