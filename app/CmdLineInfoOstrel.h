#pragma once
// The program's own command-line arguments, tested in this order, the first
// that matches winning (text before a key is ignored, so "xCOM:3" counts as
// "COM:3"):
//   AUTOSTART (any case)  the 30-second countdown, then a collection
//   CMDS:<path>           a collection that only listens to a pinging ADCP,
//                         recording under the path's folder and name
//   COM:<n>               its serial port COMn (0: none, the UDP input)
//   BAUD:<n>              its baud rate, one the serial settings offer
//   UDP:<n>               its UDP port
//   HOST:<name>           the host it listens to (empty: any sender)
// Anything else is the base's: the first plain argument is a file to play
// back. A port that does not fit 16 bits, or a baud rate the serial settings
// do not offer, is refused, named in the list the application shows; the
// value stays as it was.

#include "platform/ui/CommandLineInfo.h"

#include <string>

class COstrelApp;

class CCmdLineInfoOstrel : public CCommandLineInfo {
public:
    explicit CCmdLineInfoOstrel(COstrelApp& app) : m_app(app) {}

    void ParseParam(const char* param, BOOL flag, BOOL last) override;

private:
    // Kept for the application's message; the value stays as it was.
    void Refuse(const std::string& argument, const char* reason);

    COstrelApp& m_app;
};
