#pragma once
// A flat toolbar control: buttons with images cut from image strips, a
// command id each, sent to the parent as WM_COMMAND when clicked, and a tip
// each asked for with GetInfoTip. Drawn on the button-face colour.

#include "platform/ui/Wnd.h"

#include <string>
#include <vector>

class QAction;
class QPixmap;
class QToolBar;

constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_CUSTOMERASE = 0x2000;

// The standard small images: AddStandardBitmap's strip.
constexpr int STD_PROPERTIES = 10;
constexpr int kStandardImages = 15;

struct TBBUTTON {
    int iBitmap = 0;
    int idCommand = 0;
    BYTE fsState = 0;
    BYTE fsStyle = 0;
    std::uintptr_t dwData = 0;
    std::intptr_t iString = 0;
};

class CToolBarCtrl : public CWnd {
public:
    CToolBarCtrl();
    ~CToolBarCtrl() override;

    // A child of `parent` with control id `id`; shown only with WS_VISIBLE.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Adds the `count` images of `strip`, each imageWidth wide and as high
    // as the strip; the index of the first, or -1 when the strip is empty
    // or too narrow.
    int AddBitmap(int count, const QPixmap& strip, int imageWidth);
    // The standard small images (STD_PROPERTIES among them); as AddBitmap.
    int AddStandardBitmap();
    // FALSE when a button names an image that was not added.
    BOOL AddButtons(int count, const TBBUTTON* buttons);
    int GetButtonCount() const;
    BOOL GetButton(int index, TBBUTTON* button) const;
    // The tip of a button as shown (GetInfoTip of its command).
    std::string GetButtonTip(int index) const;
    // Fills the parent's width at its top, as high as the buttons.
    void AutoSize();

    // What a click on button `index` does: its command to the parent.
    void PressButton(int index);

protected:
    // The tip for a button's command; none by default.
    virtual std::string GetInfoTip(UINT commandId);

private:
    QToolBar* Bar() const;

    std::vector<QPixmap> m_images;
    std::vector<TBBUTTON> m_buttons;
    std::vector<QAction*> m_actions;
};
