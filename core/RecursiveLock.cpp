/*
 * Compares the stored owner with the calling thread to tell a nested call from a first one.
 */
#include "core/RecursiveLock.h"

void CRecursiveLock::Lock()
{
    const auto self = std::this_thread::get_id();
    if (m_owner.load(std::memory_order_acquire) == self) {
        ++m_nCount;
        return;
    }
    m_cs.Lock();
    m_owner.store(self, std::memory_order_release);
    m_nCount = 1;
}

void CRecursiveLock::Unlock()
{
    if (m_owner.load(std::memory_order_acquire) != std::this_thread::get_id())
        return;
    if (--m_nCount <= 0) {
        m_nCount = 0;
        // Cleared before the release, since afterwards it could wipe out the next holder's id.
        m_owner.store(std::thread::id(), std::memory_order_release);
        m_cs.Unlock();
    }
}
