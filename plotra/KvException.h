#pragma once
// The library's own exception: where it was thrown and what went wrong.
// Thrown and caught by value; the catcher reports it and goes on.

#include <string>

class CKvException {
public:
    CKvException(std::string file, int line, std::string message = {});

    // The report's text: the host program, the source file and line, then
    // the message (as plain text) when there is one.
    std::string GetErrorText() const;
    // Shows the text in an error box. A quit request already waiting
    // survives it: taken out before the box, posted again after.
    void Report() const;

    // The source file's name without folder and extension.
    std::string m_strFile;
    int m_nLine = 0;
    std::string m_strMessage;
};
