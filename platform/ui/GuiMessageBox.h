#pragma once
// The message-box hook of a GUI run. On the GUI thread a box is shown at
// once and its answer returned. From any other thread the box is queued for
// the GUI thread and the call returns at once with the box's default answer:
// the GUI thread may be waiting for that worker, so the worker never waits
// for the GUI.

#include "platform/MessageBox.h"

#include <QPointer>

#include <functional>
#include <string>

class QWidget;

// Shows a box on the GUI thread and returns the button chosen.
using MessageBoxPresenter = std::function<int(const std::string& text, const std::string& caption, UINT type)>;

// The hook that CGuiApplication installs.
int GuiMessageBoxHook(const std::string& text, const std::string& caption, UINT type);

// Replaces the presenter (a QMessageBox unless replaced; an empty one
// restores it) and returns the one it replaces.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// A modal QMessageBox with the buttons and icon of `type`; an empty caption
// shows the application's name.
int ShowQtMessageBox(const std::string& text, const std::string& caption, UINT type);

// The window that boxes shown on the GUI thread belong to while one of these
// lives (CWnd::MessageBox); without one, the active window.
class CMessageBoxOwner {
public:
    explicit CMessageBoxOwner(QWidget* owner);
    ~CMessageBoxOwner();
    CMessageBoxOwner(const CMessageBoxOwner&) = delete;
    CMessageBoxOwner& operator=(const CMessageBoxOwner&) = delete;

private:
    QPointer<QWidget> m_previous;
};
QWidget* GetMessageBoxOwner();
