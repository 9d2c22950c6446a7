#pragma once
// Window-state stores: the placement of a frame window and the row and
// column layout of a hideable splitter, each kept in one section of the
// window-state file (the start-up option file) and restored at the next run.

#include "options/Conf.h"
#include "platform/Types.h"

#include <array>
#include <memory>
#include <string>

// One row's or column's size record of a splitter (pixels).
struct WINDOW_STATE_SIZE {
    int nMinSize = 0;
    int nIdealSize = 0;
    int nCurSize = 0;

    friend bool operator==(const WINDOW_STATE_SIZE&, const WINDOW_STATE_SIZE&) = default;
};

constexpr int WINDOW_STATE_MAX_PANES = 16;

// The record base: m_nSize holds the size of the record's own type, which
// Save checks.
struct WINDOW_STATE {
    explicit WINDOW_STATE(UINT size) : m_nSize(size) {}
    WINDOW_STATE(const WINDOW_STATE&) = default;
    WINDOW_STATE& operator=(const WINDOW_STATE&) = default;
    virtual ~WINDOW_STATE() = default;

    UINT m_nSize;

    friend bool operator==(const WINDOW_STATE&, const WINDOW_STATE&) = default;
};

struct WINDOW_STATE_FRAME : WINDOW_STATE {
    WINDOW_STATE_FRAME() : WINDOW_STATE(sizeof(WINDOW_STATE_FRAME)) {}

    WINDOWPLACEMENT placement;
    BYTE bMinimized = FALSE;
    BYTE bMaximized = FALSE;

    friend bool operator==(const WINDOW_STATE_FRAME&, const WINDOW_STATE_FRAME&) = default;
};

struct WINDOW_STATE_HIDER : WINDOW_STATE {
    WINDOW_STATE_HIDER() : WINDOW_STATE(sizeof(WINDOW_STATE_HIDER)) {}

    // By home row and home column.
    std::array<BOOL, WINDOW_STATE_MAX_PANES> rowHidden{};
    std::array<BOOL, WINDOW_STATE_MAX_PANES> colHidden{};
    std::array<WINDOW_STATE_SIZE, WINDOW_STATE_MAX_PANES> rowInfo{};
    std::array<WINDOW_STATE_SIZE, WINDOW_STATE_MAX_PANES> colInfo{};

    friend bool operator==(const WINDOW_STATE_HIDER&, const WINDOW_STATE_HIDER&) = default;
};

// The per-user data folder + "OstrelAutoConfig" + "." + "INI" (string-table
// texts); false, with the path untouched, when either text is missing.
bool BuildWindowStatePath(std::string& path);

// A store bound to one section of the window-state file (m_strFileName and
// m_strSection, set by the owner). The cached record supplies every default;
// with none cached, Load caches SetDefaults' record first.
class CWndStateBase : public CConf {
public:
    CWndStateBase() = default;
    ~CWndStateBase() override;
    CWndStateBase(const CWndStateBase&) = delete;
    CWndStateBase& operator=(const CWndStateBase&) = delete;

    using CConf::Load;

    // Writes the keys whose stored values differ (all of them when the
    // section is not valid), then the validity key; true when every write
    // succeeded. A record of the wrong size marks the section not valid.
    virtual bool Save(const WINDOW_STATE& record) = 0;
    // With a valid section, reads its keys into the record's stored fields
    // (the rest of the record stays as the caller set it) and returns true;
    // otherwise copies the cached record and returns false.
    virtual bool Load(WINDOW_STATE& record) = 0;
    // Replaces the cached record by a copy; returns it (null when the record
    // is not of the store's kind).
    virtual WINDOW_STATE* SetCached(const WINDOW_STATE& record) = 0;
    // Copies the cached record; false when none is cached.
    virtual bool GetCached(WINDOW_STATE& record) const = 0;
    virtual void SetDefaults(WINDOW_STATE& record) const = 0;

    std::string m_strSection;

protected:
    // Ends a save begun with BeginWrites: adds the validity key and writes.
    bool EndSave();

    std::unique_ptr<WINDOW_STATE> m_pCached;
};

class CWndStateFrame : public CWndStateBase {
public:
    using CWndStateBase::Load;
    bool Save(const WINDOW_STATE& record) override;
    bool Load(WINDOW_STATE& record) override;
    WINDOW_STATE* SetCached(const WINDOW_STATE& record) override;
    bool GetCached(WINDOW_STATE& record) const override;
    // Placement length 44, normal rectangle (0, 0, 100, 100), neither
    // minimised nor maximised; other placement fields are left alone.
    void SetDefaults(WINDOW_STATE& record) const override;

private:
    const WINDOW_STATE_FRAME& Cached();
    void ReadStored(WINDOW_STATE_FRAME& record, const WINDOW_STATE_FRAME& defaults);
};

class CWndStateHider : public CWndStateBase {
public:
    using CWndStateBase::Load;
    bool Save(const WINDOW_STATE& record) override;
    bool Load(WINDOW_STATE& record) override;
    WINDOW_STATE* SetCached(const WINDOW_STATE& record) override;
    bool GetCached(WINDOW_STATE& record) const override;
    // Row 0 and column 0 shown, the others hidden; every size record
    // minimum 0, ideal 100, current 100.
    void SetDefaults(WINDOW_STATE& record) const override;

    // The number of rows and columns whose keys are read and written
    // (0 to 16).
    void SetCounts(int rows, int cols);

    int m_nRowCount = 0;
    int m_nColCount = 0;

private:
    const WINDOW_STATE_HIDER& Cached();
    void ReadStored(WINDOW_STATE_HIDER& record, const WINDOW_STATE_HIDER& defaults);
};

// The rectangle to restore a window to: a width or height of zero or less
// becomes 100, and a rectangle wholly outside the work area is moved into
// it, keeping its size. A work area without size leaves the position alone.
RECT ClampPlacementToWorkArea(const RECT& rect, const RECT& workArea);
