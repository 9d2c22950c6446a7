/*
 * Forwards reads, state and errors to an inner TCP or UDP device, which Open destroys and makes
 * anew from the connection type in the held settings. Success is judged by the new device's
 * IsOpen, not by what its Open returns. Close without an argument ends the connection, whereas
 * Close(0) just returns TRUE.
 */
#include "core/IOEthernet.h"

#include "core/IOTcp.h"
#include "core/IOUdp.h"

CIOEthernet::CIOEthernet()
{
    StartWinsock();
}

CIOEthernet::~CIOEthernet()
{
    // The inner device must go before the stop call, since it may still hold a socket.
    m_pDevice.reset();
    StopWinsock();
}

void CIOEthernet::SetSettings(const CIOSocketSettings& settings)
{
    if (&settings != &m_settings)
        m_settings = settings;
}

BOOL CIOEthernet::Open(const CIOSocketSettings* settings)
{
    if (settings)
        SetSettings(*settings);
    if (m_pDevice && m_pDevice->IsOpen()) {
        if (m_pDevice->Close(0))
            m_pDevice.reset();
    }
    m_pDevice.reset();

    if (m_settings.m_nConnectionType == CONNECTION_TCP)
        m_pDevice = std::make_unique<CIOTcp>();
    else if (m_settings.m_nConnectionType == CONNECTION_UDP)
        m_pDevice = std::make_unique<CIOUdp>();
    if (m_pDevice)
        m_pDevice->Open(&m_settings);

    // A failed open puts the held settings back to CONNECTION_NONE, so a retry with null makes no
    // device and returns FALSE.
    if (m_pDevice && m_pDevice->IsOpen())
        return TRUE;
    // A failed device stays until the next open or close, with its error.
    m_settings = CIOSocketSettings();
    return FALSE;
}

void CIOEthernet::Close()
{
    if (!m_pDevice)
        return;
    // A device whose close fails is kept, so that its error can still be read.
    if (!m_pDevice->IsOpen() || m_pDevice->Close(0))
        m_pDevice.reset();
}

BOOL CIOEthernet::Close(DWORD)
{
    return TRUE;
}

BOOL CIOEthernet::IsOpen() const
{
    return m_pDevice && m_pDevice->IsOpen();
}

int CIOEthernet::Write(const void*, int)
{
    return 0;
}

DWORD CIOEthernet::GetError() const
{
    return m_pDevice ? m_pDevice->GetError() : 0;
}

DWORD CIOEthernet::GetAndClearError()
{
    return m_pDevice ? m_pDevice->GetAndClearError() : 0;
}

std::string CIOEthernet::GetErrorText() const
{
    // The text of the code that GetError reports.
    return m_pDevice ? m_pDevice->GetErrorText() : CIOSocket::GetErrorText();
}

int CIOEthernet::ReadFromDevice(void* buffer, int length)
{
    return m_pDevice ? m_pDevice->Read(buffer, length) : 0;
}
