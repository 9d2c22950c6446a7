#pragma once
// The busy cursor over the whole program for the lifetime of the object, for
// work that blocks the GUI thread. GUI thread only; nests.

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_bShown = false;
};
