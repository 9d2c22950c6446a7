#include "input/tools/MessagePump.h"

#include <QEventLoop>
#include <QTimer>

bool PumpWaitingMessages()
{
    // An event loop started after the application was told to quit returns
    // at once with -1: that is how the pump learns of the end. Otherwise it
    // runs until its zero timer, which comes after the events waiting now.
    constexpr int kPumped = 0;
    QEventLoop pump;
    QTimer::singleShot(0, &pump, [&pump] { pump.exit(kPumped); });
    return pump.exec() != -1;
}
