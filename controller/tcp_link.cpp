// The TCP link: a raw socket to the controller, connected within a time-out, with Nagle's delay
// off so that each short command leaves at once.
#include "controller/controller_error.h"
#include "controller/fd_link.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace controller {

namespace {

using Kind = ControllerError::Kind;

class TcpLink : public FdLink
{
public:
    using FdLink::FdLink;

protected:
    // On a TCP socket a read of zero bytes means that the peer has closed its side, so here it
    // ends the link, whereas a serial line that returns nothing is merely quiet.
    bool EmptyReadEnds() const override { return true; }
    long WriteSome(const char* data, std::size_t size) override
    {
        // MSG_NOSIGNAL: a closed connection is an error to report, not a signal that ends the
        // program.
        return static_cast<long>(::send(Fd(), data, size, MSG_NOSIGNAL));
    }
};

// Connects fd to address within the time left; "" on success, else the reason.
std::string Connect(int fd, const addrinfo& address, std::chrono::steady_clock::time_point deadline)
{
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
        return {};
    }
    // The socket is created non-blocking, so EINPROGRESS is the normal start of a connection still
    // under way; any other error is final for this address.
    if (errno != EINPROGRESS) {
        return SystemReason(errno);
    }
    for (;;) {
        // The time left is worked out afresh on each turn, so a wait cut short by a signal does
        // not start the time-out again.
        const double left =
            std::chrono::duration<double, std::milli>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0.0) {
            return "no answer in time";
        }
        pollfd ready{fd, POLLOUT, 0};
        // Rounding up turns 0.4 ms into a wait of 1 ms; cut to 0, poll would return at once and
        // the loop would spin until the deadline. The cap keeps the cast within int.
        const int count = ::poll(&ready, 1, static_cast<int>(std::min(std::ceil(left), 1e9)));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return SystemReason(errno);
        }
        if (count == 0) {
            continue;
        }
        // A socket also turns writable when its connection fails, so poll's answer alone proves
        // nothing. SO_ERROR holds the outcome, with 0 for connected.
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
            return SystemReason(errno);
        }
        return error == 0 ? std::string() : SystemReason(error);
    }
}

} // namespace

std::unique_ptr<Link> OpenTcpLink(const LinkAddress& address, Seconds connectTimeout)
{
    const std::string name = LinkName(address);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(address.port);
    const int looked = ::getaddrinfo(address.place.c_str(), port.c_str(), &hints, &found);
    if (looked != 0) {
        throw ControllerError(Kind::Link,
                              "cannot connect to " + name + ": " + ::gai_strerror(looked));
    }
    // One deadline serves the whole list of addresses: with 5 s allowed, a first address that
    // refuses after 1 s leaves 4 s for the rest. The name lookup is already over and does not
    // count.
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(connectTimeout);
    // Each failed attempt overwrites this, so the error finally thrown names the last address's
    // failure.
    std::string reason = "no address found";
    for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                at->ai_protocol);
        if (fd < 0) {
            reason = SystemReason(errno);
            continue;
        }
        reason = Connect(fd, *at, deadline);
        if (reason.empty()) {
            ::freeaddrinfo(found);
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return std::make_unique<TcpLink>(fd, name);
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    throw ControllerError(Kind::Link, "cannot connect to " + name + ": " + reason);
}

} // namespace controller
