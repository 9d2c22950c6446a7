#pragma once
// A TCP server that serves any number of connections, or a TCP client that
// connects and reconnects by itself for as long as it is open. Server:
// accept thread and reader; client: one connect thread per attempt and the
// reader.

#include "core/IOSocket.h"

#include <memory>

class CIOTcp : public CIOSocket {
public:
    CIOTcp();
    ~CIOTcp() override;

    using CIODevice::Open;
    BOOL Open(const CIOSocketSettings* settings) override;
    BOOL Close(DWORD value) override;
    int Read(void* buffer, int length) override;
    // Sends the block whole to every connection. A server returns the
    // length whether or not anyone listens; a client returns 0 when the
    // block did not reach its server.
    int Write(const void* data, int length) override;

    // A new socket and, for a client, a new connect attempt.
    BOOL Reconnect();

    std::size_t GetConnectionCount();

protected:
    // What the reader does with received bytes, list lock held: a raw
    // stream appends them; text mode hands on the finished lines of a
    // connection as chunks (all that is left with `flush`).
    void AppendStream(const BYTE* data, int length);
    void TakeLines(ClientConnection& connection, bool flush);

private:
    void StopThreads();
    void AcceptThread();
    void ConnectThread(SOCKET attempt);
    void ReaderThread();

    // List lock held. False when the connection is gone.
    bool ServeConnection(ClientConnection& connection);
    void EmitText(const char* data, std::size_t length);
    void RemoveConnection(std::size_t index);

    std::thread m_acceptThread;
    std::thread m_connectThread;
    std::thread m_readerThread;
    bool m_bConnectFinished = false;
    std::vector<std::unique_ptr<ClientConnection>> m_connections;
    // Raw mode: unread bytes from m_nStreamHead on.
    std::vector<BYTE> m_stream;
    std::size_t m_nStreamHead = 0;
};
