/*
 * Drives a serial line through termios and translates Windows port names to device paths. A port
 * is opened, then configured, then read and written without blocking; Configure also records the
 * line's speed and frame length, from which Write works out how long it may wait. Name lookup
 * joins the entries of the environment with those of the registry store and takes the first match,
 * then falls back to the COMn rule. The port listing uses the same lookup, so a listed name leads
 * to the device that would be opened.
 */
#include "platform/SerialPort.h"

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Registry.h"

// The termios2 interface (arbitrary baud rates) lives in the kernel's own
// header, which cannot be mixed with <termios.h>; this file uses only it.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

struct StandardRate {
    DWORD rate;
    unsigned code;
};

// Rates with a termios code of their own. Configure sets any other rate as a plain number through
// BOTHER.
constexpr StandardRate kStandardRates[] = {
    {50, B50},       {75, B75},       {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},     {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},   {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Owns one descriptor; m_fd is -1 exactly while the port is closed. There is no locking in here,
// so callers that share a port between threads must order their calls themselves.
class TermiosSerialPort final : public ISerialPort {
public:
    ~TermiosSerialPort() override { Close(); }

    bool Open(const std::string& devicePath) override
    {
        // A second Open is refused, since overwriting m_fd would lose the descriptor that is still
        // open.
        if (m_fd >= 0) {
            SetLastError(EBUSY);
            return false;
        }
        // O_NONBLOCK stays set after the open: Read and Write rely on it to return at once with
        // EAGAIN.
        const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            SetLastError(static_cast<DWORD>(errno));
            return false;
        }
        // TIOCEXCL keeps other programs out (root excepted); the advisory
        // lock also keeps out a second instance of this program run as root.
        if (::ioctl(fd, TIOCEXCL) != 0) {
            // Kept aside because close() may overwrite errno.
            const int err = errno;
            ::close(fd);
            SetLastError(static_cast<DWORD>(err));
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // A lock held elsewhere is reported as EBUSY, the same code as for a port this object
            // already has open.
            const int err = errno == EWOULDBLOCK ? EBUSY : errno;
            ::ioctl(fd, TIOCNXCL);
            ::close(fd);
            SetLastError(static_cast<DWORD>(err));
            return false;
        }
        m_fd = fd;
        return true;
    }

    bool Close() override
    {
        if (m_fd < 0)
            return true;
        // Exclusive mode stays on the line while anyone else holds it open,
        // so it is cleared before closing to let the port be opened again.
        ::ioctl(m_fd, TIOCNXCL);
        const int rc = ::close(m_fd);
        // Forgotten even when close() failed: Linux has released the number by then, and closing
        // it again could hit a file opened since.
        m_fd = -1;
        if (rc != 0) {
            SetLastError(static_cast<DWORD>(errno));
            return false;
        }
        return true;
    }

    bool IsOpen() const override { return m_fd >= 0; }

    bool Configure(const SerialLineSettings& s) override
    {
        if (!CheckOpen())
            return false;
        // ONE5STOPBITS is refused too, as termios has no setting for one and a half stop bits.
        if (s.baudRate == 0 || s.dataBits < 5 || s.dataBits > 8 || s.parity < NOPARITY || s.parity > SPACEPARITY ||
            (s.stopBits != ONESTOPBIT && s.stopBits != TWOSTOPBITS)) {
            SetLastError(EINVAL);
            return false;
        }
        struct termios2 t {};
        // The current settings are read first because only part of the flags is replaced below.
        if (::ioctl(m_fd, TCGETS2, &t) != 0)
            return Fail();

        // Parity checking and the handling of breaks and bad characters stay
        // as the port had them; everything that alters bytes goes.
        t.c_iflag &= (INPCK | IGNPAR | PARMRK | IGNBRK);
        t.c_oflag = 0;
        t.c_lflag = 0;
        // Size and speed are fields of several bits, so the old value must be cleared before the
        // new one is or-ed in. A cleared CIBAUD makes the input speed follow the output speed.
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | CIBAUD);
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag |= TermiosFramingFlags(s);

        // 9600 is found and sets B9600; 250000 is not in the table, so BOTHER is set and the
        // number goes into both speed fields.
        const auto* standard = std::find_if(std::begin(kStandardRates), std::end(kStandardRates),
                                            [&](const StandardRate& r) { return r.rate == s.baudRate; });
        if (standard != std::end(kStandardRates)) {
            t.c_cflag |= standard->code;
        } else {
            t.c_cflag |= BOTHER;
            t.c_ispeed = s.baudRate;
            t.c_ospeed = s.baudRate;
        }
        // With both at zero a read never waits for a first byte or for a gap between bytes.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (::ioctl(m_fd, TCSETS2, &t) != 0)
            return Fail();

        // Lines without modem controls (pseudo terminals, some adapters)
        // refuse this; the data path works all the same.
        int lines = TIOCM_DTR | TIOCM_RTS;
        ::ioctl(m_fd, TIOCMBIS, &lines);

        // Recorded only once the driver has taken the settings, so a refused Configure leaves the
        // old estimate for Write.
        m_baudRate = s.baudRate;
        // Start bit, data bits, parity bit and stop bits: 8 data bits without parity and with one
        // stop bit make 10, with even parity and two stop bits 12.
        m_frameBits = 1 + s.dataBits + (s.parity != NOPARITY ? 1 : 0) + (s.stopBits == TWOSTOPBITS ? 2 : 1);
        return true;
    }

    bool InputWaiting(DWORD& count) override { return QueueCount(TIOCINQ, count); }
    bool OutputQueued(DWORD& count) override { return QueueCount(TIOCOUTQ, count); }

    int Read(BYTE* buffer, int length) override
    {
        if (!CheckOpen())
            return -1;
        if (length <= 0)
            return 0;
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, static_cast<size_t>(length));
            if (n >= 0)
                return static_cast<int>(n);
            if (errno == EINTR)
                continue;
            // Nothing waiting is not a failure: the caller gets 0 and the last error stays as it
            // was.
            if (errno == EAGAIN)
                return 0;
            Fail();
            return -1;
        }
    }

    int Write(const BYTE* data, int length) override
    {
        if (!CheckOpen())
            return -1;
        if (length <= 0)
            return 0;
        // Room for the whole block at the line's own speed, plus slack for
        // what was queued before it.
        const std::int64_t sendMs = static_cast<std::int64_t>(length) * m_frameBits * 1000 / std::max<DWORD>(m_baudRate, 1);
        IClock& clock = GetClock();
        // 960 bytes at 9600 baud with 10-bit frames need 960 * 10 * 1000 / 9600 = 1000 ms, so the
        // deadline lies 3000 ms ahead.
        const std::int64_t deadline = clock.MonotonicMs() + 2000 + sendMs;
        int written = 0;
        while (written < length) {
            const ssize_t n = ::write(m_fd, data + written, static_cast<size_t>(length - written));
            if (n > 0) {
                written += static_cast<int>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // Any other error gives -1, even when part of the block has already been taken.
            if (n < 0 && errno != EAGAIN) {
                Fail();
                return -1;
            }
            // The deadline is looked at only when the driver takes nothing; as long as bytes move,
            // the loop goes on.
            const std::int64_t left = deadline - clock.MonotonicMs();
            if (left <= 0)
                break;
            // Waits at most 50 ms at a time, then tries the write again and compares the clock
            // with the deadline anew.
            const DWORD slice = static_cast<DWORD>(std::min<std::int64_t>(left, 50));
            pollfd p{m_fd, POLLOUT, 0};
            const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(clock.RealWait(slice)).count();
            const int rc = ::poll(&p, 1, static_cast<int>(real));
            // The clock is told of the slice only when it ran out in full, not when room or a
            // signal ended the poll early.
            if (rc == 0)
                clock.WaitTimedOut(slice);
            else if (rc < 0 && errno != EINTR) {
                Fail();
                return -1;
            }
        }
        return written;
    }

    bool PurgeInput() override
    {
        if (!CheckOpen())
            return false;
        // TCIFLUSH drops input only; bytes still queued for sending stay.
        return ::ioctl(m_fd, TCFLSH, TCIFLUSH) == 0 || Fail();
    }

    bool SetBreak(bool on) override
    {
        if (!CheckOpen())
            return false;
        // The break lasts until the call with false, so the caller decides its length.
        return ::ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) == 0 || Fail();
    }

private:
    bool CheckOpen() const
    {
        if (m_fd >= 0)
            return true;
        SetLastError(EBADF);
        return false;
    }

    // Must run before another call can change errno. The constant false lets callers write "call
    // succeeded || Fail()".
    static bool Fail()
    {
        SetLastError(static_cast<DWORD>(errno));
        return false;
    }

    bool QueueCount(unsigned long request, DWORD& count)
    {
        if (!CheckOpen())
            return false;
        int n = 0;
        if (::ioctl(m_fd, request, &n) != 0)
            return Fail();
        count = n > 0 ? static_cast<DWORD>(n) : 0;
        return true;
    }

    int m_fd = -1;
    // These match 9600 baud with 10-bit frames, so Write has a usable estimate before the first
    // Configure.
    DWORD m_baudRate = 9600;
    int m_frameBits = 10;
};

std::string Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

bool SameName(std::string_view a, std::string_view b)
{
    // The casts matter: toupper is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string Unprefixed(const std::string& name)
{
    // Trimmed first, so that blanks before the "\\.\" prefix do not hide it.
    std::string n = Trim(name);
    if (n.rfind("\\\\.\\", 0) == 0)
        n.erase(0, 4);
    return n;
}

// The number n of "COMn" (n >= 1, written as Windows writes it: no leading
// zero), or 0.
int ComNumber(std::string_view name)
{
    if (name.size() < 4 || !SameName(name.substr(0, 3), "COM") || name[3] == '0')
        return 0;
    int n = 0;
    for (char c : name.substr(3)) {
        // The limit is tested before the multiplication: n is at most 100000 there and grows to
        // 1000009 at most, so a long run of digits gives 0 instead of overflowing.
        if (!std::isdigit(static_cast<unsigned char>(c)) || n > 100000)
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The registry store's "Serial Ports" section.
std::vector<std::pair<std::string, std::string>> RegistrySerialPortEntries()
{
    auto entries = RegGetSectionEntries("Serial Ports");
    // Names are only tested here and keep their blanks; the lookup and the listing trim them when
    // they use them.
    std::erase_if(entries, [](const auto& e) { return Trim(e.first).empty() || Trim(e.second).empty(); });
    for (auto& e : entries)
        e.second = Trim(e.second);
    return entries;
}

// OSTREL_SERIAL_PORTS="COM7=/dev/ttyUSB0:COM8=/dev/pts/3"
std::vector<std::pair<std::string, std::string>> EnvironmentSerialPortEntries()
{
    std::vector<std::pair<std::string, std::string>> entries;
    const char* value = std::getenv("OSTREL_SERIAL_PORTS");
    if (!value)
        return entries;
    std::string_view rest(value);
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view item = rest.substr(0, colon);
        // Moved on before the item is examined, so that skipping an item without '=' still makes
        // progress.
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        // The first '=' splits the item, so a path may hold further ones, but no ':' because that
        // ends the item.
        const auto eq = item.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string name = Trim(item.substr(0, eq));
        std::string path = Trim(item.substr(eq + 1));
        if (!name.empty() && !path.empty())
            entries.emplace_back(std::move(name), std::move(path));
    }
    return entries;
}

} // namespace

unsigned TermiosFramingFlags(const SerialLineSettings& s)
{
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // The clamp keeps the index within the table for any input: 7 gives index 2, CS7, and 9 gives
    // CS8.
    tcflag_t flags = kSizes[std::clamp(s.dataBits, 5, 8) - 5];
    // CMSPAR turns the parity bit into a constant: 1 with PARODD (mark), 0 without it (space).
    switch (s.parity) {
    case ODDPARITY: flags |= PARENB | PARODD; break;
    case EVENPARITY: flags |= PARENB; break;
    case MARKPARITY: flags |= PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: flags |= PARENB | CMSPAR; break;
    default: break;
    }
    if (s.stopBits == TWOSTOPBITS)
        flags |= CSTOPB;
    return flags;
}

std::unique_ptr<ISerialPort> CreateSerialPort()
{
    return std::make_unique<TermiosSerialPort>();
}

std::vector<std::pair<std::string, std::string>> SerialPortMapEntries()
{
    // The variable is the setting for one start, so its entries win over
    // the stored ones for the names it gives.
    auto entries = EnvironmentSerialPortEntries();
    // Appended after the variable's entries, because DevicePath returns the first match.
    auto stored = RegistrySerialPortEntries();
    entries.insert(entries.end(), std::make_move_iterator(stored.begin()), std::make_move_iterator(stored.end()));
    return entries;
}

namespace {

std::string DevicePath(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& portName)
{
    // Paths come before the map, the map before the COMn rule. Without an entry "\\.\com3" becomes
    // "/dev/ttyS2"; a name that fits none of these is returned as it is.
    const std::string name = Unprefixed(portName);
    if (name.find('/') != std::string::npos)
        return name;
    for (const auto& [key, path] : entries)
        if (SameName(Trim(key), name))
            return path;
    if (const int n = ComNumber(name))
        return "/dev/ttyS" + std::to_string(n - 1);
    return name;
}

} // namespace

std::string SerialDevicePath(const std::string& portName)
{
    return DevicePath(SerialPortMapEntries(), portName);
}

std::string SerialOpenFailureText(const std::string& portName, DWORD cause)
{
    std::string reason = SystemErrorText(cause);
    if (reason.empty())
        reason = "Unknown error " + std::to_string(cause);
    return SerialDevicePath(portName) + ": " + reason;
}

std::vector<std::string> ListSerialPorts()
{
    std::vector<std::string> names;
    // Upper case makes a mapped "com7" and the generated "COM7" one name, listed once.
    auto add = [&](std::string name) {
        for (auto& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    };
    // Read once and passed to each DevicePath call below, instead of being read again for some 256
    // names.
    const auto entries = SerialPortMapEntries();
    for (const auto& entry : entries)
        add(Trim(entry.first));
    for (int n = 1; n <= 256; ++n)
        add("COM" + std::to_string(n));

    std::vector<std::string> present;
    for (const auto& name : names) {
        struct stat st {};
        // Only looks whether the path exists; the port is not opened, so one in use elsewhere is
        // listed too.
        if (::stat(DevicePath(entries, name).c_str(), &st) == 0)
            present.push_back(name);
    }
    // COM ports come first and by number, so COM2 stands before COM10; other names follow in text
    // order.
    std::stable_sort(present.begin(), present.end(), [](const std::string& a, const std::string& b) {
        const int na = ComNumber(a), nb = ComNumber(b);
        if ((na > 0) != (nb > 0))
            return na > 0;
        return na > 0 ? na < nb : a < b;
    });
    return present;
}
