#pragma once
// The colour chooser: the current colour preset, 16 custom colours that the
// caller keeps (the chooser shows them and hands back what the user made of
// them), and the colour chosen. Shown by one presenter, a Qt colour dialog
// unless replaced (tests answer it).

#include "platform/Types.h"

#include <cstdint>
#include <functional>

class CWnd;
class QWidget;

using INT_PTR = std::intptr_t;

constexpr int kCustomColorCount = 16;

// Flags of CColorDialog (m_cc.Flags).
constexpr DWORD CC_RGBINIT = 0x00000001;   // start on m_cc.rgbResult

struct CHOOSECOLOR {
    DWORD Flags = 0;
    COLORREF rgbResult = 0;
    // 16 entries, read and written; null for none kept.
    COLORREF* lpCustColors = nullptr;
};

// Shows the chooser over `owner` (may be null) starting on `initial`, with
// the 16 custom colours (read and written back); true with `chosen` set
// when the user pressed OK.
using ColorDialogPresenter =
    std::function<bool(COLORREF initial, COLORREF* customColors, QWidget* owner, COLORREF& chosen)>;

// Replaces the presenter (an empty one restores the Qt dialog) and returns
// the one it replaces.
ColorDialogPresenter SetColorDialogPresenter(ColorDialogPresenter presenter);

class CColorDialog {
public:
    // Starts on `initial` (CC_RGBINIT is added), owned by `parent` (else the
    // main window).
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

    // IDOK with the colour chosen, else IDCANCEL (the colour stays).
    INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }

    CHOOSECOLOR m_cc;

private:
    CWnd* m_pParentWnd;
};
