#pragma once
// Navigation records over a stream: the writer frames the navigation block of
// its CKvNav as one record; the reader hunts records out of the bytes into
// that CKvNav, skipping damaged ones.

#include "core/Io.h"
#include "core/KvNav.h"
#include "input/NavFileRecord.h"

class CNavIO : public CIo {
public:
    CNavIO();
    ~CNavIO() override;
    CNavIO(const CNavIO&) = delete;
    CNavIO& operator=(const CNavIO&) = delete;

    // True when a complete, correct record was read: its block is then in
    // GetKvNav(), marked present. A record the stream has only partly
    // delivered is completed by a later call.
    bool ReadRecord();
    // Writes GetKvNav()'s block as one record and flushes; false when the
    // stream is full or a write or the flush failed.
    bool WriteRecord();

    // The record written and the record received.
    CKvNav& GetKvNav() { return m_nav; }
    const CKvNav& GetKvNav() const { return m_nav; }

protected:
    // Forgets a partly framed record, for a source whose bytes no longer
    // continue it.
    void ResetHunt() { m_wCount = 0; }

private:
    class CReceivedNav : public CKvNav {
    public:
        void MarkPresent() { m_bPresent = 1; }
    };

    // Appends one byte to the frame; true when it completed a correct record.
    bool Hunt(BYTE byte);

    // The frame holds the bytes from the earliest position that can still
    // begin a correct record; every earlier position has been ruled out.
    BYTE m_frame[NavFileRecord::SIZE] = {};
    WORD m_wCount = 0;
    CReceivedNav m_nav;
};
