/*
 * Keeps a replaceable source for the port list: it is copied under the lock but called outside it,
 * so a source may itself call SetSerialPortLister without deadlock.
 */
#include "options/SerialPortList.h"

#include "platform/SerialPort.h"

#include <mutex>

namespace {

std::mutex g_mutex;
SerialPortLister g_lister;

} // namespace

std::vector<std::string> ListPresentSerialPorts()
{
    SerialPortLister lister;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        lister = g_lister;
    }
    return lister ? lister() : ListSerialPorts();
}

SerialPortLister SetSerialPortLister(SerialPortLister lister)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::swap(g_lister, lister);
    return lister;
}
