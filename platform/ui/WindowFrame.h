#pragma once
// The outer rectangle of a top-level window: the window with the frame and
// title bar that the window manager puts around it, as the class library's
// window rectangle is. Qt sizes a window by its client area and learns the
// frame only once the window manager has framed the window, so until then
// the client takes the whole rectangle, with the frame's corner at the
// rectangle's, and it is fitted inside as soon as the frame is known in the
// normal state. A window shown maximised stays so and is fitted when it is
// restored.

class QRect;
class QWidget;

// Places the top-level `window`, shown or not, at `outer`.
void SetWindowOuterRect(QWidget* window, const QRect& outer);

// Where the top-level `window` lies in its normal state, frame included:
// what SetWindowOuterRect gave it while it waits to be fitted.
QRect GetNormalWindowOuterRect(const QWidget* window);
