#include "controller/link.h"

#include "controller/controller_error.h"
#include "controller/fd_link.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace controller {

namespace {

using Kind = ControllerError::Kind;

const std::string LinkForms = "give serial:DEVICE[:BAUD] or tcp:HOST[:PORT]";

[[noreturn]] void Refuse(std::string_view text, const std::string& why)
{
    throw ControllerError(Kind::Refused, "link \"" + std::string(text) + "\": " + why);
}

// Digits only, as a whole number; nullopt for anything else or a number too large to matter.
std::optional<int> Digits(std::string_view text)
{
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string BaudList()
{
    std::string text;
    for (int baud : SerialBauds) {
        text += (text.empty() ? "" : " ") + std::to_string(baud);
    }
    return text;
}

// Milliseconds left until deadline for poll(), at least 0 and rounded up so that a wait never
// ends just before its deadline and spins.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const double left =
        std::chrono::duration<double, std::milli>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0.0) {
        return 0;
    }
    return static_cast<int>(std::min(std::ceil(left), 1e9));
}

std::chrono::steady_clock::time_point DeadlineAfter(Seconds timeout)
{
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
}

// A write the controller does not take within this long means it takes no more input.
constexpr Seconds WriteTimeout{2.0};

// The first byte from start that is printable and no blank, or npos.
std::size_t FirstVisible(const std::string& text, std::size_t start = 0)
{
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] > ' ' && text[i] <= '~') {
            return i;
        }
    }
    return std::string::npos;
}

} // namespace

LinkAddress ParseLinkName(std::string_view text)
{
    LinkAddress address;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        Refuse(text, LinkForms);
    }
    const std::string_view scheme = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    if (scheme == "serial") {
        address.scheme = LinkAddress::Scheme::Serial;
        const std::size_t last = rest.rfind(':');
        if (last != std::string_view::npos) {
            const std::string_view tail = rest.substr(last + 1);
            // A device path may hold colons itself (/dev/serial/by-path/...:1.0-port0); only a
            // last part of digits is a baud rate.
            if (tail.empty() || tail.find_first_not_of("0123456789") == std::string_view::npos) {
                const std::optional<int> baud = Digits(tail);
                if (!baud ||
                    std::find(SerialBauds.begin(), SerialBauds.end(), *baud) == SerialBauds.end()) {
                    Refuse(text,
                           "baud rate \"" + std::string(tail) + "\" is not one of " + BaudList());
                }
                address.baud = *baud;
                rest = rest.substr(0, last);
            }
        }
        if (rest.empty()) {
            Refuse(text, "no serial device named; " + LinkForms);
        }
        address.place = std::string(rest);
        return address;
    }
    if (scheme == "tcp") {
        address.scheme = LinkAddress::Scheme::Tcp;
        std::string_view host = rest;
        std::string_view port;
        if (!rest.empty() && rest.front() == '[') {
            const std::size_t close = rest.find(']');
            if (close == std::string_view::npos) {
                Refuse(text, "an IPv6 address needs its closing bracket: tcp:[::1]:5025");
            }
            host = rest.substr(1, close - 1);
            const std::string_view after = rest.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':') {
                    Refuse(text, "only :PORT may follow the address");
                }
                port = after.substr(1);
                if (port.empty()) {
                    Refuse(text, "the port after \":\" is missing");
                }
            }
        } else if (const std::size_t last = rest.rfind(':'); last != std::string_view::npos) {
            if (rest.find(':') != last) {
                Refuse(text, "write an IPv6 address in brackets: tcp:[::1]:5025");
            }
            host = rest.substr(0, last);
            port = rest.substr(last + 1);
            if (port.empty()) {
                Refuse(text, "the port after \":\" is missing");
            }
        }
        if (host.empty()) {
            Refuse(text, "no host named; " + LinkForms);
        }
        if (host.find_first_of(" \t/") != std::string_view::npos) {
            Refuse(text, "\"" + std::string(host) + "\" is not a host name or address");
        }
        if (!port.empty()) {
            const std::optional<int> number = Digits(port);
            if (!number || *number < 1 || *number > 65535) {
                Refuse(text, "port \"" + std::string(port) + "\" is not a number from 1 to 65535");
            }
            address.port = *number;
        }
        address.place = std::string(host);
        return address;
    }
    Refuse(text, "\"" + std::string(scheme) + "\" is no link type; " + LinkForms);
}

std::string LinkName(const LinkAddress& address)
{
    if (address.scheme == LinkAddress::Scheme::Serial) {
        return "serial:" + address.place + ":" + std::to_string(address.baud);
    }
    const bool v6 = address.place.find(':') != std::string::npos;
    return "tcp:" + (v6 ? "[" + address.place + "]" : address.place) + ":" +
           std::to_string(address.port);
}

std::unique_ptr<Link> OpenLink(const LinkAddress& address, Seconds connectTimeout)
{
    if (address.scheme == LinkAddress::Scheme::Serial) {
        return OpenSerialLink(address);
    }
    return OpenTcpLink(address, connectTimeout);
}

std::string SystemReason(int error)
{
    char text[256];
    // The GNU strerror_r, which may return a static text rather than fill the buffer.
    return strerror_r(error, text, sizeof text);
}

FdLink::FdLink(int fd, std::string name) : m_fd(fd), m_name(std::move(name)) {}

FdLink::~FdLink()
{
    ::close(m_fd);
}

void FdLink::Lost(const std::string& reason)
{
    m_lost = true;
    m_buffer.clear();
    throw ControllerError(Kind::Link, "the link " + m_name + " was lost: " + reason);
}

bool FdLink::ReadAvailable(bool hungUp)
{
    bool got = false;
    char chunk[512];
    // Bounded, so that a device that never stops sending cannot keep a caller here.
    for (int reads = 0; reads < 64; ++reads) {
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n > 0) {
            m_buffer.append(chunk, static_cast<std::size_t>(n));
            got = true;
            if (m_buffer.size() > 2 * LongestReplyBytes) {
                break;
            }
            continue;
        }
        if (n == 0 && (hungUp || EmptyReadEnds())) {
            Lost("the controller closed the connection");
        }
        if (n == 0) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        }
        Lost(SystemReason(errno));
    }
    return got;
}

void FdLink::SkipRefusedReply()
{
    if (!m_skipping) {
        return;
    }
    const std::size_t end = m_buffer.find('\n');
    if (end == std::string::npos) {
        m_buffer.clear();
        return;
    }
    m_buffer.erase(0, end + 1);
    m_skipping = false;
}

std::string FdLink::ReadLine(Seconds timeout)
{
    if (m_lost) {
        throw ControllerError(Kind::Link, "the link " + m_name + " is lost");
    }
    const auto deadline = DeadlineAfter(timeout);
    for (;;) {
        SkipRefusedReply();
        const std::size_t end = m_buffer.find('\n');
        if (!m_skipping && end != std::string::npos && end <= LongestReplyBytes) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // Leading blanks, and the CR of a line ended LF CR, are no part of a reply; a line
            // of nothing else is no reply at all.
            const std::size_t first = FirstVisible(line);
            if (first == std::string::npos) {
                continue;
            }
            return line.substr(first);
        }
        if (!m_skipping && m_buffer.size() > LongestReplyBytes) {
            const bool ended = end != std::string::npos;
            m_buffer.erase(0, ended ? end + 1 : m_buffer.size());
            m_skipping = !ended;
            throw ControllerError(Kind::Garbled, "a reply of more than " +
                                                     std::to_string(LongestReplyBytes) +
                                                     " bytes without a line end");
        }
        const int wait = MillisecondsUntil(deadline);
        if (wait == 0) {
            throw ControllerError(Kind::Timeout, "no reply within " + SecondsText(timeout));
        }
        pollfd ready{m_fd, POLLIN, 0};
        const int count = ::poll(&ready, 1, wait);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            Lost(SystemReason(errno));
        }
        if (count == 0) {
            continue;
        }
        if ((ready.revents & POLLNVAL) != 0) {
            Lost("the connection is closed");
        }
        // POLLHUP and POLLERR too: the read says what happened, after any data still there;
        // one that still brings nothing ends the link rather than spin until the time-out.
        const bool failed = (ready.revents & (POLLHUP | POLLERR)) != 0;
        if (!ReadAvailable((ready.revents & POLLHUP) != 0) && failed) {
            Lost("the connection failed");
        }
    }
}

void FdLink::DiscardInput()
{
    if (m_lost) {
        throw ControllerError(Kind::Link, "the link " + m_name + " is lost");
    }
    for (int round = 0; round < 16; ++round) {
        pollfd ready{m_fd, POLLIN, 0};
        const int count = ::poll(&ready, 1, 0);
        if (count <= 0 || (ready.revents & POLLNVAL) != 0) {
            break;
        }
        if (!ReadAvailable((ready.revents & POLLHUP) != 0)) {
            break;
        }
    }
    SkipRefusedReply();
    // A part of a late reply is dropped up to its line end when the rest of it comes. A stray
    // byte or the CR of a line ended LF CR is no part of a reply (every reply opens with its
    // header's ':' or '*'): skipping on from it would eat the next reply.
    const std::size_t lineStart = m_buffer.find_last_of('\n');
    const std::size_t tail = lineStart == std::string::npos ? 0 : lineStart + 1;
    const std::size_t first = FirstVisible(m_buffer, tail);
    if (first != std::string::npos && (m_buffer[first] == ':' || m_buffer[first] == '*')) {
        m_skipping = true;
    }
    m_buffer.clear();
}

void FdLink::WriteLine(std::string_view line)
{
    if (m_lost) {
        throw ControllerError(Kind::Link, "the link " + m_name + " is lost");
    }
    std::string data(line);
    data += '\n';
    std::size_t sent = 0;
    const auto deadline = DeadlineAfter(WriteTimeout);
    while (sent < data.size()) {
        const long n = WriteSome(data.data() + sent, data.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            Lost(SystemReason(errno));
        }
        const int wait = MillisecondsUntil(deadline);
        if (wait == 0) {
            throw ControllerError(Kind::Timeout,
                                  "the controller took no input for " + SecondsText(WriteTimeout));
        }
        pollfd ready{m_fd, POLLOUT, 0};
        if (::poll(&ready, 1, wait) < 0 && errno != EINTR) {
            Lost(SystemReason(errno));
        }
        if ((ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            Lost("the connection is closed");
        }
    }
}

} // namespace controller
