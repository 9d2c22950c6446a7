/*
 * Stores a frame's rectangle or a splitter's pane sizes as separate keys guarded by one validity
 * key, which a save writes last and a load checks first. Both stores share the idea of a cached
 * record: it supplies the keys missing from the file and is handed out whole when the section is
 * not valid. A save reads the stored values, opens a batch with BeginWrites, writes what changed
 * and closes the batch in EndSave. The function at the end works apart from the stores and brings
 * a restored rectangle back onto the screen.
 */
#include "options/WndState.h"

#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>

namespace {

constexpr UINT IDS_STARTUP_CONFIG_NAME = 3833; // "OstrelAutoConfig"
constexpr UINT IDS_STARTUP_CONFIG_EXT = 1495;  // "INI"

constexpr const char* KEY_VALID = "Stored_data_is_all_valid_for_this_window";
constexpr const char* KEY_TOP = "Top";
constexpr const char* KEY_BOTTOM = "Bottom";
constexpr const char* KEY_LEFT = "Left";
constexpr const char* KEY_RIGHT = "Right";
constexpr const char* KEY_MAXIMIZED = "Window_is_maximized";
constexpr const char* KEY_MINIMIZED = "Window_is_minimized";

// Serves both the default rectangle and any width or height that ClampPlacementToWorkArea finds to
// be zero or less.
constexpr LONG DEFAULT_EXTENT = 100;

// Appends the pane number with at least two digits: "Col_Is_Hidden" and 3 give "Col_Is_Hidden03".
// Files already saved depend on this form; with another one their values would not be found and
// the defaults would take their place.
std::string Indexed(const char* key, int i)
{
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%02d", i);
    return std::string(key) + suffix;
}

} // namespace

bool BuildWindowStatePath(std::string& path)
{
    std::string name, ext;
    if (!LoadString(IDS_STARTUP_CONFIG_NAME, name) || !LoadString(IDS_STARTUP_CONFIG_EXT, ext))
        return false;
    // The name is joined straight to the folder text, so that text has to end with its own
    // separator.
    path = GetPerUserDataFolder() + name + "." + ext;
    return true;
}

CWndStateBase::~CWndStateBase() = default;

bool CWndStateBase::EndSave()
{
    // The changed keys and the validity key reach the file in one rewrite;
    // when they did not, the section is marked not valid.
    WriteBOOL(m_strSection, KEY_VALID, TRUE);
    if (EndWrites())
        return true;
    // Whatever becomes of this second write, the save counts as failed.
    WriteBOOL(m_strSection, KEY_VALID, FALSE);
    return false;
}

// --- Frame placement -------------------------------------------------------

void CWndStateFrame::SetDefaults(WINDOW_STATE& record) const
{
    auto* r = dynamic_cast<WINDOW_STATE_FRAME*>(&record);
    if (!r)
        return;
    r->placement.length = sizeof(WINDOWPLACEMENT);
    r->placement.rcNormalPosition = RECT{0, 0, DEFAULT_EXTENT, DEFAULT_EXTENT};
    r->bMinimized = FALSE;
    r->bMaximized = FALSE;
}

// The copy is made before reset deletes the old record, so the cached record itself may be passed
// in. A record of another kind, or a failed allocation, leaves nothing cached, and the next
// Cached() builds the defaults again.
WINDOW_STATE* CWndStateFrame::SetCached(const WINDOW_STATE& record)
{
    const auto* r = dynamic_cast<const WINDOW_STATE_FRAME*>(&record);
    m_pCached.reset(r ? new (std::nothrow) WINDOW_STATE_FRAME(*r) : nullptr);
    return m_pCached.get();
}

bool CWndStateFrame::GetCached(WINDOW_STATE& record) const
{
    auto* r = dynamic_cast<WINDOW_STATE_FRAME*>(&record);
    // Both sides must be frame records, since an assignment through the base type would copy
    // m_nSize alone.
    const auto* c = dynamic_cast<const WINDOW_STATE_FRAME*>(m_pCached.get());
    if (!r || !c)
        return false;
    *r = *c;
    return true;
}

// Gives Load and Save a record to fall back on even when SetCached was not called or refused its
// record. The type test also catches null, and it is what makes the static_cast below correct. The
// reference lasts only until m_pCached is replaced.
const WINDOW_STATE_FRAME& CWndStateFrame::Cached()
{
    if (!dynamic_cast<const WINDOW_STATE_FRAME*>(m_pCached.get())) {
        auto defaults = std::make_unique<WINDOW_STATE_FRAME>();
        SetDefaults(*defaults);
        m_pCached = std::move(defaults);
    }
    return static_cast<const WINDOW_STATE_FRAME&>(*m_pCached);
}

void CWndStateFrame::ReadStored(WINDOW_STATE_FRAME& record, const WINDOW_STATE_FRAME& defaults)
{
    // Coordinates are stored as unsigned decimal; the cast gives negative
    // positions back.
    auto coord = [&](const char* key, LONG def) {
        // A left edge of -8 is stored as 4294967288 and comes back as -8. The default takes the
        // same way through UINT, so a missing key returns it unchanged.
        return static_cast<LONG>(ReadUInt(m_strSection, key, static_cast<UINT>(def)));
    };
    const RECT& d = defaults.placement.rcNormalPosition;
    RECT& r = record.placement.rcNormalPosition;
    r.top = coord(KEY_TOP, d.top);
    r.bottom = coord(KEY_BOTTOM, d.bottom);
    r.left = coord(KEY_LEFT, d.left);
    r.right = coord(KEY_RIGHT, d.right);
    record.bMinimized = ReadBool(m_strSection, KEY_MINIMIZED, defaults.bMinimized != 0);
    record.bMaximized = ReadBool(m_strSection, KEY_MAXIMIZED, defaults.bMaximized != 0);
}

bool CWndStateFrame::Load(WINDOW_STATE& record)
{
    auto* r = dynamic_cast<WINDOW_STATE_FRAME*>(&record);
    if (!r)
        return false;
    const WINDOW_STATE_FRAME& cached = Cached();
    // A missing key reads as FALSE, so a first run and a section marked not valid end alike: the
    // result is false, but the record is filled.
    if (!ReadBOOL(m_strSection, KEY_VALID, FALSE)) {
        *r = cached;
        return false;
    }
    ReadStored(*r, cached);
    // A hand-edited or damaged section must not give a window of no size.
    const RECT& rc = r->placement.rcNormalPosition;
    // The whole rectangle is replaced, not just the bad side: left 500 and right 500 bring in all
    // four cached edges, even if top and bottom were good. The flags read from the file stay.
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        r->placement.rcNormalPosition = cached.placement.rcNormalPosition;
    return true;
}

bool CWndStateFrame::Save(const WINDOW_STATE& record)
{
    const auto* r = dynamic_cast<const WINDOW_STATE_FRAME*>(&record);
    // A refused record also invalidates what was stored before, so the next Load gives the cached
    // record and not older values. No batch is open yet at this point.
    if (!r || record.m_nSize != sizeof(WINDOW_STATE_FRAME)) {
        WriteBOOL(m_strSection, KEY_VALID, FALSE);
        return false;
    }
    const WINDOW_STATE_FRAME& cached = Cached();
    // The stored values are read before the batch opens and serve only for comparison. If the
    // section is not valid they count for nothing and every key is written.
    const bool valid = ReadBOOL(m_strSection, KEY_VALID, FALSE) != FALSE;
    WINDOW_STATE_FRAME stored = cached;
    if (valid)
        ReadStored(stored, cached);

    BeginWrites();
    auto coord = [&](const char* key, LONG was, LONG now) {
        // A top of 100 that is now 250 is written; one still at 100 is skipped, unless the section
        // was not valid.
        if (!valid || was != now)
            WriteUInt(m_strSection, key, static_cast<UINT>(now));
    };
    auto flag = [&](const char* key, BYTE was, BYTE now) {
        // Compared as truth values, so a change from 1 to 2 causes no write.
        if (!valid || (was != 0) != (now != 0))
            WriteBool(m_strSection, key, now != 0);
    };
    const RECT& s = stored.placement.rcNormalPosition;
    const RECT& n = r->placement.rcNormalPosition;
    coord(KEY_TOP, s.top, n.top);
    coord(KEY_BOTTOM, s.bottom, n.bottom);
    coord(KEY_LEFT, s.left, n.left);
    coord(KEY_RIGHT, s.right, n.right);
    flag(KEY_MAXIMIZED, stored.bMaximized, r->bMaximized);
    flag(KEY_MINIMIZED, stored.bMinimized, r->bMinimized);
    // A validity key that did not reach the file is a failed save too.
    return EndSave();
}

// --- Splitter layout ---------------------------------------------------------

void CWndStateHider::SetCounts(int rows, int cols)
{
    // The loops over panes index arrays of 16 entries by these counts without checking again, so
    // the counts should be set through here: 20 becomes 16 and -1 becomes 0.
    m_nRowCount = std::clamp(rows, 0, WINDOW_STATE_MAX_PANES);
    m_nColCount = std::clamp(cols, 0, WINDOW_STATE_MAX_PANES);
}

void CWndStateHider::SetDefaults(WINDOW_STATE& record) const
{
    auto* r = dynamic_cast<WINDOW_STATE_HIDER*>(&record);
    if (!r)
        return;
    for (int i = 0; i < WINDOW_STATE_MAX_PANES; ++i) {
        // All 16 entries are filled whatever the counts are, so a later rise in the counts still
        // finds defaults.
        r->rowHidden[i] = r->colHidden[i] = i == 0 ? FALSE : TRUE;
        r->rowInfo[i] = r->colInfo[i] = WINDOW_STATE_SIZE{0, 100, 100};
    }
}

WINDOW_STATE* CWndStateHider::SetCached(const WINDOW_STATE& record)
{
    const auto* r = dynamic_cast<const WINDOW_STATE_HIDER*>(&record);
    m_pCached.reset(r ? new (std::nothrow) WINDOW_STATE_HIDER(*r) : nullptr);
    return m_pCached.get();
}

bool CWndStateHider::GetCached(WINDOW_STATE& record) const
{
    auto* r = dynamic_cast<WINDOW_STATE_HIDER*>(&record);
    const auto* c = dynamic_cast<const WINDOW_STATE_HIDER*>(m_pCached.get());
    if (!r || !c)
        return false;
    *r = *c;
    return true;
}

const WINDOW_STATE_HIDER& CWndStateHider::Cached()
{
    if (!dynamic_cast<const WINDOW_STATE_HIDER*>(m_pCached.get())) {
        auto defaults = std::make_unique<WINDOW_STATE_HIDER>();
        SetDefaults(*defaults);
        m_pCached = std::move(defaults);
    }
    return static_cast<const WINDOW_STATE_HIDER&>(*m_pCached);
}

// Touches only the panes below the counts. The minimum size has no key in the file and becomes 0
// here, whatever the defaults hold.
void CWndStateHider::ReadStored(WINDOW_STATE_HIDER& record, const WINDOW_STATE_HIDER& defaults)
{
    for (int i = 0; i < m_nColCount; ++i) {
        record.colHidden[i] = ReadBOOL(m_strSection, Indexed("Col_Is_Hidden", i), defaults.colHidden[i]);
        record.colInfo[i].nMinSize = 0;
        record.colInfo[i].nIdealSize = ReadInt(m_strSection, Indexed("Col_Ideal_Width", i), defaults.colInfo[i].nIdealSize);
        record.colInfo[i].nCurSize = ReadInt(m_strSection, Indexed("Col_Current_Width", i), defaults.colInfo[i].nCurSize);
    }
    for (int i = 0; i < m_nRowCount; ++i) {
        record.rowHidden[i] = ReadBOOL(m_strSection, Indexed("Row_Is_Hidden", i), defaults.rowHidden[i]);
        record.rowInfo[i].nMinSize = 0;
        record.rowInfo[i].nIdealSize = ReadInt(m_strSection, Indexed("Row_Ideal_Height", i), defaults.rowInfo[i].nIdealSize);
        record.rowInfo[i].nCurSize = ReadInt(m_strSection, Indexed("Row_Current_Height", i), defaults.rowInfo[i].nCurSize);
    }
}

bool CWndStateHider::Load(WINDOW_STATE& record)
{
    auto* r = dynamic_cast<WINDOW_STATE_HIDER*>(&record);
    if (!r)
        return false;
    const WINDOW_STATE_HIDER& cached = Cached();
    // Without a valid section all 16 entries come from the cached record; with one, the entries
    // past the counts keep what the caller put there.
    if (!ReadBOOL(m_strSection, KEY_VALID, FALSE)) {
        *r = cached;
        return false;
    }
    ReadStored(*r, cached);
    return true;
}

// Takes the same steps as the frame store's Save, for the panes below the counts only. With both
// counts at 0, the validity key is all that gets written.
bool CWndStateHider::Save(const WINDOW_STATE& record)
{
    const auto* r = dynamic_cast<const WINDOW_STATE_HIDER*>(&record);
    if (!r || record.m_nSize != sizeof(WINDOW_STATE_HIDER)) {
        WriteBOOL(m_strSection, KEY_VALID, FALSE);
        return false;
    }
    const WINDOW_STATE_HIDER& cached = Cached();
    const bool valid = ReadBOOL(m_strSection, KEY_VALID, FALSE) != FALSE;
    WINDOW_STATE_HIDER stored = cached;
    if (valid)
        ReadStored(stored, cached);

    BeginWrites();
    auto flag = [&](const std::string& key, BOOL was, BOOL now) {
        if (!valid || (was != 0) != (now != 0))
            WriteBOOL(m_strSection, key, now ? TRUE : FALSE);
    };
    // Used for ideal and current sizes; a changed minimum size is not saved, as ReadStored sets it
    // to 0 anyway.
    auto size = [&](const std::string& key, int was, int now) {
        if (!valid || was != now)
            WriteInt(m_strSection, key, now);
    };
    for (int i = 0; i < m_nColCount; ++i) {
        flag(Indexed("Col_Is_Hidden", i), stored.colHidden[i], r->colHidden[i]);
        size(Indexed("Col_Ideal_Width", i), stored.colInfo[i].nIdealSize, r->colInfo[i].nIdealSize);
        size(Indexed("Col_Current_Width", i), stored.colInfo[i].nCurSize, r->colInfo[i].nCurSize);
    }
    for (int i = 0; i < m_nRowCount; ++i) {
        flag(Indexed("Row_Is_Hidden", i), stored.rowHidden[i], r->rowHidden[i]);
        size(Indexed("Row_Ideal_Height", i), stored.rowInfo[i].nIdealSize, r->rowInfo[i].nIdealSize);
        size(Indexed("Row_Current_Height", i), stored.rowInfo[i].nCurSize, r->rowInfo[i].nCurSize);
    }
    return EndSave();
}

// --- Placement on the screen ------------------------------------------------

RECT ClampPlacementToWorkArea(const RECT& rect, const RECT& workArea)
{
    // 64-bit arithmetic: a damaged file can hold coordinates at the limits.
    std::int64_t left = rect.left, top = rect.top;
    std::int64_t width = std::int64_t{rect.right} - rect.left;
    std::int64_t height = std::int64_t{rect.bottom} - rect.top;
    if (width <= 0)
        width = DEFAULT_EXTENT;
    if (height <= 0)
        height = DEFAULT_EXTENT;

    const std::int64_t waLeft = workArea.left, waTop = workArea.top;
    const std::int64_t waRight = workArea.right, waBottom = workArea.bottom;
    if (waRight > waLeft && waBottom > waTop) {
        // Touching an edge from outside counts as outside, while a rectangle that overlaps the
        // area by a single pixel stays where it is.
        const bool outside = left + width <= waLeft || left >= waRight || top + height <= waTop || top >= waBottom;
        if (outside) {
            // In a work area of 1920 by 1040, an 800 by 600 window at (3000, 900) moves to (1120,
            // 440): both axes are pulled in, even if only one was outside. The max keeps the
            // bounds in order when the window is larger than the area; it then starts at the
            // area's left or top edge.
            left = std::clamp(left, waLeft, std::max(waLeft, waRight - width));
            top = std::clamp(top, waTop, std::max(waTop, waBottom - height));
        }
    }
    // Keep the result representable; only a rectangle at the limits moves.
    constexpr std::int64_t lo = INT32_MIN, hi = INT32_MAX;
    // The bounds cannot cross: the greatest possible width, 4294967295, makes hi - width exactly
    // lo. Without a usable work area, a left of 2147483647 with width 100 becomes 2147483547, so
    // that the right edge still fits a LONG.
    left = std::clamp(left, lo, hi - width);
    top = std::clamp(top, lo, hi - height);
    return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
                static_cast<LONG>(top + height)};
}
