#pragma once
// Dialog bars: the controls of a dialog layout (res/dialogs/) in a bar that
// docks at a side of its frame and can be shown, hidden and moved to another
// side the frame allows. Buttons of the bar are commands of the frame: a
// click reaches the frame as WM_COMMAND, and at idle time, while the bar is
// shown, the update handlers on the frame's route enable and check them.
// A frame narrower than the layout cuts the bar after its last whole
// control; a button at the end then opens the rest over the frame.

#include "platform/ui/FrameWnd.h"

#include <QPointer>

class CBarStrip;
class QAbstractButton;
class QToolBar;

class CDialogBar : public CControlBar {
public:
    CDialogBar();
    ~CDialogBar() override;

    // The bar of layout `templateId` in frame `parent` at the side `style`
    // names (CBRS_TOP, CBRS_BOTTOM, CBRS_LEFT or CBRS_RIGHT; top otherwise),
    // named `id`. FALSE when the layout does not exist or `parent` is no
    // frame with a window.
    BOOL Create(CWnd* parent, UINT templateId, DWORD style, UINT id);
    // The sides it may move to (CBRS_ALIGN_ flags), within the frame's.
    void EnableDocking(DWORD sides);

    // The control of id `id`; null when the bar has none.
    QWidget* GetDlgItem(int id) const;
    // The size of the layout, in pixels.
    SIZE GetTemplateSize() const { return m_sizeTemplate; }
    // The button that opens the controls a narrow frame cuts off; hidden
    // while the whole bar fits.
    QAbstractButton* GetOverflowButton() const;

    BOOL IsBarVisible() const override;
    void ShowBar(BOOL show) override;
    DWORD GetDockSide() const override;
    void SetDockSide(DWORD side) override;
    bool AppendToDock(DWORD side, bool newRow) override;

    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    // Clicks go to the frame.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    QPointer<QToolBar> m_toolBar;
    QPointer<CBarStrip> m_strip;
    SIZE m_sizeTemplate{};
};
