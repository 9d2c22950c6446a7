/*
 * Passes copies of byte blocks between threads through a list and a separate count, both changed
 * only under one lock. Push prepares a node unlocked and splices it in at the tail; Pop copies the
 * head out before removing it.
 */
#include "core/DataQueue.h"

#include <climits>
#include <cstring>
#include <new>

CDataQueue::~CDataQueue()
{
    Clear();
}

// A zero length is accepted even with a null pointer and queues an empty block.
bool CDataQueue::Push(const void* data, int length)
{
    if (length < 0 || (length > 0 && !data))
        return false;
    {
        CSingleLock lock(&m_lock, TRUE);
        if (m_nCount >= INT_MAX)
            return false;
    }
    // The copy and the node are made outside the lock; only the linking is inside.
    std::list<Block> node;
    try {
        node.emplace_back();
        node.back().data.reset(new BYTE[length > 0 ? length : 1]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (length > 0)
        std::memcpy(node.back().data.get(), data, length);
    node.back().length = length;

    // Other producers may have filled the queue while the lock was released, so the limit is
    // tested again. Splicing allocates nothing and cannot fail here.
    CSingleLock lock(&m_lock, TRUE);
    if (m_nCount >= INT_MAX)
        return false;
    m_blocks.splice(m_blocks.end(), node);
    ++m_nCount;
    return true;
}

int CDataQueue::Pop(void* buffer, int capacity)
{
    CSingleLock lock(&m_lock, TRUE);
    if (m_blocks.empty())
        return 0;
    const Block& head = m_blocks.front();
    if (head.length > capacity || (head.length > 0 && !buffer))
        return 0;
    // The length is saved because pop_front destroys the block that head refers to.
    const int length = head.length;
    if (length > 0)
        std::memcpy(buffer, head.data.get(), length);
    m_blocks.pop_front();
    --m_nCount;
    return length;
}

int CDataQueue::GetCount()
{
    CSingleLock lock(&m_lock, TRUE);
    return m_nCount;
}

void CDataQueue::Clear()
{
    CSingleLock lock(&m_lock, TRUE);
    m_blocks.clear();
    m_nCount = 0;
}
