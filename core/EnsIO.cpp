/*
 * Ties the enabled flag to whether the record could be allocated.
 */
#include "core/EnsIO.h"

#include <new>

CEnsIO::CEnsIO() : m_pEns(new (std::nothrow) CEns)
{
    m_bEnabled = m_pEns ? 1 : 0;
}

CEnsIO::~CEnsIO()
{
    Disable();
}
