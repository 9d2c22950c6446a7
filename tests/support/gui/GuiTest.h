#pragma once
// Helpers of the GUI test binaries, whose main starts Qt once (offscreen)
// through the program's own CGuiApplication.

#include "platform/ui/Wnd.h"

#include <chrono>
#include <functional>

class CDialogBar;
class QToolBar;
class QWidget;

namespace testsupport {

// A window with a plain widget of its own, to be the parent of the windows
// under test.
class WidgetWnd : public CWnd {
public:
    WidgetWnd();
};

// True when the whole of `widget` can be seen: it is shown, no window
// around it cuts any of it off, and it lies on its screen.
bool WhollyShown(const QWidget* widget);

// The tool bar that holds a dialog bar's controls; null before Create.
QToolBar* ToolBarOf(const CDialogBar& bar);

// Runs the GUI thread's event loop until `done` holds or the time is up;
// returns whether it held.
bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs the event loop for about `duration` of real time.
void ProcessEventsFor(std::chrono::milliseconds duration);

// Runs `action` as soon as the event loop turns again: inside the modal
// loop of a dialog opened right after this call. A modal dialog still open
// after the action is then closed, so that a failed expectation inside the
// action ends the dialog instead of hanging the test.
void RunInModalLoop(std::function<void()> action);

// Runs `action` inside the modal loop of the next modal dialog shown (one
// open at the call counts only once it has closed), then closes that dialog
// if it is still open. Gives up after `timeout`. For code that shows one
// modal dialog after another.
void RunInNextModalLoop(std::function<void()> action, std::chrono::milliseconds timeout = std::chrono::seconds(5));

} // namespace testsupport
