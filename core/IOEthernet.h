#pragma once
// The network port the rest of the program holds: it keeps the endpoint's
// settings and makes a new TCP or UDP device for every open. Owners read and
// write through that inner device and close through Close().

#include "core/IOSocket.h"

#include <memory>

class CIOEthernet : public CIOSocket {
public:
    CIOEthernet();
    // The owner closes the port first.
    ~CIOEthernet() override;

    void SetSettings(const CIOSocketSettings& settings);
    const CIOSocketSettings& GetSettings() const { return m_settings; }

    using CIODevice::Open;
    // Null opens with the settings already held.
    BOOL Open(const CIOSocketSettings* settings) override;
    // Closes the inner device and, when that succeeds, destroys it.
    void Close();
    // The interface's close does nothing: see Close().
    BOOL Close(DWORD value) override;
    BOOL IsOpen() const override;
    int Write(const void* data, int length) override;

    // Those of the inner device, which the owners use.
    DWORD GetError() const override;
    DWORD GetAndClearError() override;
    std::string GetErrorText() const override;

    // The inner device; none until opened.
    CIOSocket* GetDevice() const { return m_pDevice.get(); }
    // The byte source of the NMEA line reader: the inner device's bytes.
    int ReadFromDevice(void* buffer, int length);

private:
    CIOSocketSettings m_settings;
    std::unique_ptr<CIOSocket> m_pDevice;
};
