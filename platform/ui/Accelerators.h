#pragma once
// Keyboard accelerators: tables of keys that send a command to a frame
// (res/accelerators/). A frame loaded from resource id N takes accelerator
// table N when the module has one. The command reaches the frame as
// WM_COMMAND, so that a command whose update handler disables it does not
// run, as from its menu item.

#include "platform/ModuleState.h"
#include "platform/Types.h"

#include <span>

class CFrameWnd;

// Modifier flags of an entry; the key is a virtual-key code.
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct AccelEntry {
    UINT tableId;
    BYTE flags;
    WORD key;
    UINT commandId;
};

#define ACCEL_ENTRY(table, flags, key, command) {table, static_cast<BYTE>(flags), key, command},

// Adds the tables of `entries` (a static table that outlives its use) to
// `module`; false when an id clashed.
bool RegisterAcceleratorTables(AFX_MODULE_STATE* module, std::span<const AccelEntry> entries);

// The entries of table `id` in the current module; empty when it has none.
std::span<const AccelEntry> FindAcceleratorTable(UINT id);

// Puts table `id` on the frame's window: while the frame's window (or a
// window inside it) has the focus, each key sends its command to the frame.
// FALSE when the table does not exist or the frame has no window.
BOOL InstallAccelerators(CFrameWnd& frame, UINT id);
