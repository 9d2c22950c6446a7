#pragma once
// The common stream interface of the program's byte and record sources. The
// base does nothing: each source overrides what it offers.

class CIo {
public:
    virtual ~CIo() = default;

    virtual bool Fail() { return false; }
    virtual void ClearError() {}
    virtual int NotGood() { return 0; }
    virtual int Read(void* /*buffer*/, int /*count*/) { return 0; }
    virtual bool Write(const void* /*buffer*/, int /*count*/) { return false; }
    virtual bool Flush() { return false; }
    virtual bool IsReady() { return false; }
    virtual bool IsFull() { return false; }
};
