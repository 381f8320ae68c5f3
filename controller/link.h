// The byte stream to a pressure controller: a line link over RS-232 (POSIX termios) or a raw TCP
// socket, named by a text such as "serial:/dev/ttyUSB0:9600" or "tcp:192.168.1.20:5025". A link
// writes one command line and reads one reply line; every read is bounded by a time-out, and a
// reply that runs on without a line end is refused at a fixed size rather than kept growing.
#pragma once

#include "controller/clock.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace controller {

// Baud rates the controller can be set to, the controller's SCPI manual, p. 4-117 (the page's
// "576000" is left out: no serial port offers it, and 576000 is no rate of the standard series).
inline constexpr std::array<int, 6> SerialBauds = {2400, 4800, 9600, 19200, 38400, 115200};
// A choice where the manual is silent: 9600 baud 8N1 without handshake, and raw TCP on port 5025,
// what the drivers known to work use.
inline constexpr int DefaultBaud = 9600;
inline constexpr int DefaultTcpPort = 5025;
// No reply of the command set comes near this; a longer run without a line end is garbage on the
// line (a wrong baud rate, another device), refused rather than buffered without bound.
inline constexpr std::size_t LongestReplyBytes = 4096;

class Link
{
public:
    virtual ~Link() = default;
    // line and the terminator: LF, the controller's SCPI manual, p. 2-1.
    virtual void WriteLine(std::string_view line) = 0;
    // The next line without its LF and one trailing CR (a choice where the manual is silent:
    // replies end in CR LF, and LF alone reads the same). Waits at most timeout, in real time.
    // Throws ControllerError: Timeout, Garbled (longer than LongestReplyBytes) or Link (lost).
    virtual std::string ReadLine(Seconds timeout) = 0;
    // Drops whatever has come in unasked, so that a reply that came too late for its query is
    // never taken as the answer to the next one.
    virtual void DiscardInput() = 0;
    // The link's name as ParseLinkName reads it.
    virtual const std::string& Name() const = 0;
};

struct LinkAddress
{
    enum class Scheme
    {
        Serial,
        Tcp,
    };
    Scheme scheme = Scheme::Tcp;
    std::string place; // the device path, or the host name or address
    int baud = DefaultBaud;
    int port = DefaultTcpPort;
};

// "serial:DEVICE[:BAUD]" or "tcp:HOST[:PORT]" (an IPv6 address in brackets: tcp:[::1]:5025).
// A serial device's last ":NUMBER" is its baud rate, which must be one of SerialBauds; a port
// lies in 1..65535. Anything else throws ControllerError (Refused) saying what is wrong.
LinkAddress ParseLinkName(std::string_view text);
// The address written out in full: "tcp:localhost:5025", "serial:/dev/ttyS0:9600".
std::string LinkName(const LinkAddress& address);

// Opens the serial device (raw, 8N1, no handshake, locked against a second program) or connects
// within connectTimeout. Throws ControllerError (Link) naming the address and the system's reason.
std::unique_ptr<Link> OpenLink(const LinkAddress& address, Seconds connectTimeout);

} // namespace controller
