#include "app/processing/SerialOutput.h"

#include "core/IODevice.h"

bool IsLostLineError(DWORD error)
{
    // The serial class's own codes (a full queue, a short write on a line
    // that does not drain) leave the port where it is; only a failure the
    // system reports for the device means it went away.
    const bool own = error >= SERIAL_ERR_INVALID_HANDLE && error <= SERIAL_ERR_STOP_BITS;
    return error != 0 && error != IO_PENDING && !own;
}

bool CloseLostSerialOutput(CIOSerial& serial, std::string& reason)
{
    if (!serial.IsOpen() || !IsLostLineError(serial.GetError()))
        return false;
    reason = serial.GetErrorText();
    serial.Close(0);
    return true;
}
