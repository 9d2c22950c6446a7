#pragma once
// A pseudo-terminal pair standing in for a serial line. The helper is the
// far end (the master side) and keeps the slave open itself, so the line
// survives the program's own opens and closes of the device.
//
// The program is given a link to /dev/pts/N in a folder of the pair's own,
// which goes before the pair does. The kernel hands a freed number to the
// next pair at once, in this process or another test run beside it: a
// program still opening a gone line by its number (a retry after the
// device vanished, a thread outliving its test) would take that pair's
// line and lock the other test out of it.

#include "tests/support/TempFiles.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // The device the program opens: a link that exists while the pair does.
    const std::string& SlavePath() const { return m_linkPath; }
    // The helper's own descriptor of the slave, for reading its settings.
    int SlaveFd() const { return m_slave; }

    // Sends bytes down the line as the far end would.
    bool Send(std::string_view bytes);
    // What the program wrote: waits up to `ms` until `count` bytes came.
    std::string Receive(std::size_t count, int ms = 2000);
    // Waits until `count` bytes sent by Send wait at the program's end.
    bool WaitQueuedForProgram(std::size_t count, int ms = 2000);
    // Waits until the program has read everything sent, and nothing more
    // came through for a moment.
    bool WaitReadByProgram(int ms = 5000);

    // The cable is pulled: the far end goes away (the program's writes on
    // the line it holds fail) and the device vanishes from its path.
    void Unplug();
    // Plugged back: a fresh line appears at the same path.
    void Plug();
    bool IsPlugged() const { return m_master >= 0; }

private:
    void OpenLine();

    int m_master = -1;
    int m_slave = -1;
    TempDir m_dir;
    std::string m_linkPath;
};

// For its lifetime, the serial-port map is OSTREL_SERIAL_PORTS set to `map`
// ("COM9=/dev/pts/4:...") over a registry store of its own, empty until the
// test writes to it.
class ScopedSerialPortMap {
public:
    explicit ScopedSerialPortMap(const std::string& map);
    ScopedSerialPortMap(const ScopedSerialPortMap&) = delete;
    ScopedSerialPortMap& operator=(const ScopedSerialPortMap&) = delete;

private:
    TempDir m_dir;
    ScopedEnv m_registry;
    ScopedEnv m_map;
};

// A device path that no open of a serial port takes, not even root's (who
// passes any permission bits): nothing at the path, a folder, or a plain
// file, which is no terminal. `error` is the errno the system gives there.
struct UnopenableDevice {
    enum Kind { MISSING, FOLDER, PLAIN_FILE };
    const char* name;
    Kind kind;
    int error;
};

inline constexpr UnopenableDevice kUnopenableDevices[] = {
    {"missing", UnopenableDevice::MISSING, ENOENT},
    {"folder", UnopenableDevice::FOLDER, EISDIR},
    {"plain file", UnopenableDevice::PLAIN_FILE, ENOTTY},
};

// Makes `device` as `name` in `dir`; its path.
std::string MakeUnopenableDevice(const TempDir& dir, const UnopenableDevice& device,
                                 const std::string& name = "device");

} // namespace testsupport
