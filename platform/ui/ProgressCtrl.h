#pragma once
// A progress bar of a dialog, attached by its control id.

#include "platform/Types.h"

#include <QPointer>

class QProgressBar;
class QWidget;

class CProgressCtrl {
public:
    // FALSE when `control` is not a progress bar.
    BOOL Attach(QWidget* control);
    QWidget* Detach();
    QWidget* GetControl() const;

    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Returns the previous step.
    int SetStep(int step);
    // Advances by the step, starting over from the lower end when the
    // position passes the upper end. Returns the previous position.
    int StepIt();
    // Returns the previous position.
    int SetPos(int pos);
    int GetPos() const;

private:
    QPointer<QProgressBar> m_bar;
    int m_nStep = 10;
};
