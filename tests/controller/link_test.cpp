// The links: the link name's reading, and a reply's reading over a real TCP socket and a real
// pseudo-terminal: line ends, an endless reply, silence, a late reply, a closed connection.
#include "controller/controller_error.h"
#include "controller/link.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using controller::ControllerError;
using controller::LinkAddress;
using Kind = controller::ControllerError::Kind;

// The kind of fault work ends in; nullopt when it ends without one.
std::optional<Kind> FaultOf(const std::function<void()>& work)
{
    // Only ControllerError is turned into a value; any other exception passes through and fails
    // the calling test.
    try {
        work();
    } catch (const ControllerError& e) {
        return e.GetKind();
    }
    return std::nullopt;
}

TEST(ParseLinkName, ReadsBothSchemesWithTheirDefaults)
{
    struct Row
    {
        const char* name;
        const char* text;
        LinkAddress::Scheme scheme;
        const char* place;
        // Every row gives both numbers, as the one its scheme does not use keeps its default: a
        // serial link still expects port 5025, a tcp link baud 9600.
        int baud;
        int port;
        const char* canonical;
    };
    const Row rows[] = {
        {"serial default baud", "serial:/dev/ttyUSB0", LinkAddress::Scheme::Serial, "/dev/ttyUSB0",
         9600, 5025, "serial:/dev/ttyUSB0:9600"},
        {"serial with baud", "serial:/dev/ttyS1:115200", LinkAddress::Scheme::Serial, "/dev/ttyS1",
         115200, 5025, "serial:/dev/ttyS1:115200"},
        // a device path with colons of its own: only a last part of digits is a baud rate
        {"by-path device", "serial:/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0",
         LinkAddress::Scheme::Serial, "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0",
         9600, 5025, "serial:/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0:9600"},
        {"tcp default port", "tcp:192.168.1.20", LinkAddress::Scheme::Tcp, "192.168.1.20", 9600,
         5025, "tcp:192.168.1.20:5025"},
        {"tcp with port", "tcp:bench-7:1", LinkAddress::Scheme::Tcp, "bench-7", 9600, 1,
         "tcp:bench-7:1"},
        {"tcp highest port", "tcp:localhost:65535", LinkAddress::Scheme::Tcp, "localhost", 9600,
         65535, "tcp:localhost:65535"},
        {"ipv6", "tcp:[::1]:5025", LinkAddress::Scheme::Tcp, "::1", 9600, 5025, "tcp:[::1]:5025"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LinkAddress address = controller::ParseLinkName(row.text);
        EXPECT_EQ(address.scheme, row.scheme);
        EXPECT_EQ(address.place, row.place);
        EXPECT_EQ(address.baud, row.baud);
        EXPECT_EQ(address.port, row.port);
        EXPECT_EQ(controller::LinkName(address), row.canonical);
    }
}

TEST(ParseLinkName, RefusesWhatIsNoLinkSayingWhy)
{
    struct Row
    {
        const char* text;
        // A fragment that must occur in the error text, not the whole text.
        const char* message;
    };
    // Defaults stand in only when the last colon is absent: "tcp:host" would take port 5025, but
    // "tcp:host:" is refused. Likewise ":5025" after the scheme is an empty host with a port,
    // while "::1:5025" is taken for an IPv6 address lacking brackets.
    const Row rows[] = {
        {"", "give serial:DEVICE[:BAUD] or tcp:HOST[:PORT]"},
        {"/dev/ttyUSB0", "give serial:DEVICE[:BAUD] or tcp:HOST[:PORT]"},
        {"udp:host:5025", "\"udp\" is no link type"},
        {"serial:", "no serial device named"},
        {"serial:/dev/ttyS0:9601", "baud rate \"9601\" is not one of 2400 4800 9600 19200 38400 "
                                   "115200"},
        {"serial:/dev/ttyS0:576000", "baud rate \"576000\""},
        {"serial:/dev/ttyS0:", "baud rate \"\""},
        {"tcp:", "no host named"},
        {"tcp::5025", "no host named"},
        {"tcp:host:0", "port \"0\" is not a number from 1 to 65535"},
        {"tcp:host:65536", "port \"65536\""},
        {"tcp:host:50x", "port \"50x\""},
        {"tcp:host:", "the port after \":\" is missing"},
        {"tcp:::1:5025", "write an IPv6 address in brackets"},
        {"tcp:[::1", "closing bracket"},
        {"tcp:my host", "is not a host name or address"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            controller::ParseLinkName(row.text);
            // Reached only when parsing did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const ControllerError& e) {
            EXPECT_EQ(e.GetKind(), Kind::Refused);
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
            // Besides the reason, the message must quote the complete name as it was given, not
            // just the faulty part.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + row.text + "\""),
                      std::string::npos)
                << e.what();
        }
    }
}

// A listening socket on the loopback and the one connection it takes: the controller's side.
class TcpPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The port stays zero from the braces, so the system picks a free one and getsockname
        // reads it back for the link's name.
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(m_listen, 1), 0);
        socklen_t size = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        // Opening before accept works in a single thread: the system completes the connection in
        // the listen queue, and accept then collects it.
        m_link = controller::OpenLink(
            controller::ParseLinkName("tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port))),
            controller::Seconds(5));
        m_peer = ::accept(m_listen, nullptr, nullptr);
        ASSERT_GE(m_peer, 0);
    }
    void TearDown() override
    {
        m_link.reset();
        ClosePeer();
        ::close(m_listen);
    }
    void Send(const std::string& bytes) const
    {
        // MSG_NOSIGNAL makes a send on a broken connection return an error instead of killing the
        // test program with SIGPIPE. A failed ASSERT here leaves only Send, not the test that
        // called it.
        ASSERT_EQ(::send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    std::string Received() const
    {
        char chunk[256];
        // Blocks until something arrives, then takes at most 256 bytes. A closed connection or an
        // error gives an empty string.
        const ssize_t n = ::recv(m_peer, chunk, sizeof chunk, 0);
        return n > 0 ? std::string(chunk, static_cast<std::size_t>(n)) : std::string();
    }
    void ClosePeer()
    {
        if (m_peer >= 0) {
            ::close(m_peer);
            // Marks the descriptor as closed, so that TearDown does not close it a second time
            // after a test has done so itself.
            m_peer = -1;
        }
    }
    std::optional<Kind> FaultOfRead(double seconds = 5) const
    {
        // The line read is thrown away; only the fault counts. The default of 5 seconds is an
        // upper limit for faults that should show up sooner.
        return FaultOf([&] { m_link->ReadLine(controller::Seconds(seconds)); });
    }

    std::unique_ptr<controller::Link> m_link;

private:
    int m_listen = -1;
    int m_peer = -1;
};

TEST_F(TcpPeer, CommandsEndInLineFeedAndRepliesInEitherEnd)
{
    m_link->WriteLine("*IDN?");
    EXPECT_EQ(Received(), "*IDN?\n");
    // Three replies in one send, ending in CR LF, LF and CR CR LF: each ReadLine must take one
    // line and leave the others for the calls after it.
    Send("*IDN a,b,1,2\r\n:SENS:PRES 1.0\n:SENS:PRES 2.0\r\r\n");
    EXPECT_EQ(m_link->ReadLine(controller::Seconds(5)), "*IDN a,b,1,2");
    EXPECT_EQ(m_link->ReadLine(controller::Seconds(5)), ":SENS:PRES 1.0");
    // one CR dropped, no more: a stray CR is the reply's own and makes it garbled
    EXPECT_EQ(m_link->ReadLine(controller::Seconds(5)), ":SENS:PRES 2.0\r");
}

TEST_F(TcpPeer, AnEndlessReplyIsGarbledAndTheNextReplyStillReads)
{
    // No line end is sent, so the length alone has to end this read; waiting for the end would
    // give Timeout instead of Garbled.
    Send(std::string(controller::LongestReplyBytes + 1000, 'X'));
    EXPECT_EQ(FaultOfRead(), Kind::Garbled);
    // the rest of the endless reply, up to its line end, is dropped
    Send(std::string(100, 'X') + "\r\n:SENS:PRES 3.0\r\n");
    EXPECT_EQ(m_link->ReadLine(controller::Seconds(5)), ":SENS:PRES 3.0");
}

TEST_F(TcpPeer, SilenceIsATimeOut)
{
    EXPECT_EQ(FaultOfRead(0.05), Kind::Timeout);
}

TEST_F(TcpPeer, ALateReplyIsNeverTakenForTheNextOne)
{
    // One complete reply and the first half of another, both belonging to earlier queries.
    Send(":SENS:PRES 1.0\r\n:SENS:PR");
    ::usleep(50000);
    // The pause lets those bytes reach the link first. Discarding must also remember the
    // unfinished line: otherwise the next read would return its tail, "ES 1.5", as a reply.
    m_link->DiscardInput();
    // the rest of the late reply comes after the next query went out
    Send("ES 1.5\r\n:SENS2:PRES 2.0\r\n");
    EXPECT_EQ(m_link->ReadLine(controller::Seconds(5)), ":SENS2:PRES 2.0");
}

TEST_F(TcpPeer, AClosedConnectionIsALostLinkForEveryLaterUse)
{
    ClosePeer();
    EXPECT_EQ(FaultOfRead(), Kind::Link);
    // TCP may still accept a first send after the other side has closed, so the write has to
    // report the loss without counting on send to fail.
    EXPECT_EQ(FaultOf([&] { m_link->WriteLine("*IDN?"); }), Kind::Link);
}

TEST(OpenLink, NamesTheLinkAndTheReasonWhenItCannotOpen)
{
    struct Row
    {
        const char* link;
        const char* message;
    };
    // Both names parse; the fault comes from opening, hence Kind::Link and not Refused. The first
    // message shows the canonical name with its default baud, the second a path that opens but is
    // no terminal.
    const Row rows[] = {
        {"serial:/dev/no-such-port", "cannot open serial:/dev/no-such-port:9600: No such file"},
        {"serial:/dev/null", "/dev/null is not a serial device"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        try {
            controller::OpenLink(controller::ParseLinkName(row.link), controller::Seconds(1));
            ADD_FAILURE() << "opened";
        } catch (const ControllerError& e) {
            EXPECT_EQ(e.GetKind(), Kind::Link);
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
        }
    }
}

// The serial link on a pseudo-terminal: the master is the controller's side.
class PtyPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // O_NOCTTY keeps the pseudo-terminal from becoming the test program's controlling
        // terminal.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_master, 0);
        // The slave side can be opened only after grantpt and unlockpt.
        ASSERT_EQ(::grantpt(m_master), 0);
        ASSERT_EQ(::unlockpt(m_master), 0);
        // ptsname returns a buffer that a later call may overwrite, so the path is copied into a
        // string.
        m_path = ::ptsname(m_master);
    }
    void TearDown() override
    {
        if (m_master >= 0) {
            ::close(m_master);
        }
    }

    int m_master = -1;
    std::string m_path;
};

TEST_F(PtyPeer, ReadsRepliesRawAndSeesTheHangUp)
{
    std::unique_ptr<controller::Link> link = controller::OpenLink(
        controller::ParseLinkName("serial:" + m_path + ":19200"), controller::Seconds(1));
    link->WriteLine(":SENS:PRES?");
    char chunk[64];
    const ssize_t n = ::read(m_master, chunk, sizeof chunk);
    // A failed read gives -1, which would become a huge length as size_t; the clamp makes it an
    // empty string. The exact match also shows that the terminal does not turn LF into CR LF on
    // output.
    EXPECT_EQ(std::string(chunk, static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
              ":SENS:PRES?\n");
    // In a terminal's usual input mode the CR would arrive as a second LF and a line would wait
    // for its end; raw mode passes the bytes unchanged.
    const std::string reply = ":SENS:PRES 1013.2500000\r\n";
    ASSERT_EQ(::write(m_master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    EXPECT_EQ(link->ReadLine(controller::Seconds(5)), ":SENS:PRES 1013.2500000");
    // A raw terminal reads nothing as an empty read: that is silence, not the end.
    EXPECT_EQ(FaultOf([&] { link->ReadLine(controller::Seconds(0.05)); }), Kind::Timeout);
    ::close(m_master);
    // Keeps TearDown from closing the master again.
    m_master = -1;
    EXPECT_EQ(FaultOf([&] { link->ReadLine(controller::Seconds(5)); }), Kind::Link);
}

TEST_F(PtyPeer, ASecondProgramCannotOpenAPortInUse)
{
    const controller::LinkAddress address = controller::ParseLinkName("serial:" + m_path);
    // The first link must stay alive during the second attempt. Both opens come from this one
    // process, so the exclusion has to work between two descriptors, not merely between processes.
    std::unique_ptr<controller::Link> first = controller::OpenLink(address, controller::Seconds(1));
    try {
        controller::OpenLink(address, controller::Seconds(1));
        ADD_FAILURE() << "opened twice";
    } catch (const ControllerError& e) {
        EXPECT_NE(std::string(e.what()).find("another program is using it"), std::string::npos)
            << e.what();
    }
}

} // namespace
