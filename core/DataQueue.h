#pragma once
// A locked first-in-first-out queue of copied byte blocks, for any number of
// producer and consumer threads.

#include "platform/Event.h"
#include "platform/Types.h"

#include <list>
#include <memory>

class CDataQueue {
public:
    CDataQueue() = default;
    ~CDataQueue();
    CDataQueue(const CDataQueue&) = delete;
    CDataQueue& operator=(const CDataQueue&) = delete;

    // Appends a copy of the block; false, with nothing queued, when the queue
    // is full or no memory is left.
    bool Push(const void* data, int length);
    // Copies the head block into the buffer and removes it, giving its length;
    // 0 when the queue is empty or the head block does not fit, in which case
    // it stays at the head.
    int Pop(void* buffer, int capacity);
    int GetCount();
    void Clear();

private:
    struct Block {
        std::unique_ptr<BYTE[]> data;
        int length = 0;
    };

    int m_nCount = 0;
    std::list<Block> m_blocks;
    CCriticalSection m_lock;
};
