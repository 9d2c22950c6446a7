#pragma once
// The event pump of the instrument tools' loops that run on the GUI thread
// (the heading-alignment measurement).

// Hands on the events that are waiting, then returns; false once the
// application is ending (its event loops were told to quit), so that the
// loop can close its port and leave.
bool PumpWaitingMessages();
