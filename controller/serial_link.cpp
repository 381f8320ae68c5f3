// The RS-232 link: the device opened raw at the chosen baud rate, 8 data bits, no parity, one
// stop bit and no handshake, and locked so that a second program cannot talk over this one.
#include "controller/controller_error.h"
#include "controller/fd_link.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace controller {

namespace {

using Kind = ControllerError::Kind;

class SerialLink : public FdLink
{
public:
    using FdLink::FdLink;

protected:
    bool EmptyReadEnds() const override { return false; }
    long WriteSome(const char* data, std::size_t size) override
    {
        return static_cast<long>(::write(Fd(), data, size));
    }
};

speed_t SpeedOf(int baud)
{
    switch (baud) {
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 115200:
        return B115200;
    default:
        break;
    }
    return B9600;
}

} // namespace

std::unique_ptr<Link> OpenSerialLink(const LinkAddress& address)
{
    const std::string name = LinkName(address);
    const int fd = ::open(address.place.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw ControllerError(Kind::Link, "cannot open " + name + ": " + SystemReason(errno));
    }
    const auto fail = [&](const std::string& why) {
        ::close(fd);
        throw ControllerError(Kind::Link, "cannot open " + name + ": " + why);
    };
    if (::isatty(fd) == 0) {
        fail(address.place + " is not a serial device");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        fail(errno == EWOULDBLOCK ? "another program is using it" : SystemReason(errno));
    }
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        fail(SystemReason(errno));
    }
    ::cfmakeraw(&settings);
    // A choice where the manual is silent: 8N1 without handshake (the manual names no data
    // or stop bits; the drivers that work use these).
    settings.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    const speed_t speed = SpeedOf(address.baud);
    if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0 ||
        ::tcsetattr(fd, TCSANOW, &settings) != 0) {
        fail(SystemReason(errno));
    }
    // What the device held from before is no answer to anything sent now.
    ::tcflush(fd, TCIOFLUSH);
    return std::make_unique<SerialLink>(fd, name);
}

} // namespace controller
