/*
 * Puts one instrument behind two byte streams, a loopback TCP connection and a pseudo-terminal,
 * and serves both from a single thread built around poll. The constructor opens the descriptors,
 * and Start launches the loop in Run. Bytes read there collect in a channel's input, Answer turns
 * complete lines into replies in its output, and Flush sends as much as the other side accepts.
 * The instrument is shared with callers on other threads, so a mutex guards it. Stop ends the
 * thread through a pipe and only then closes what the loop was using.
 */
#include "simulator/server.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace simulator {

namespace {

std::string Reason(int error)
{
    // The GNU form of strerror_r returns the message, which may lie outside this buffer, so the
    // returned pointer is what counts.
    char text[256];
    return strerror_r(error, text, sizeof text);
}

// Reads errno itself, so it belongs directly after the failed call.
[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + Reason(errno));
}

void NonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Whether the peer of a connected socket has closed it (its end of file is next to read).
bool Gone(int fd)
{
    char next = 0;
    // Peeking leaves a waiting byte in place for the later read. A silent but connected peer gives
    // -1 rather than 0, so it doesn't count as gone.
    return ::recv(fd, &next, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// A command line longer than this without its end is no command of the set; it is dropped.
constexpr std::size_t LongestLine = 4096;

} // namespace

Server::Server(const controller::Clock& clock, const SimSettings& sim, ServeSettings serve)
    : m_instrument(clock, sim), m_serve(std::move(serve))
{
    if (::pipe(m_wake) != 0) {
        Fail("cannot make a pipe");
    }
    NonBlocking(m_wake[0]);
    NonBlocking(m_wake[1]);
    try {
        if (m_serve.tcp) {
            m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (m_listen < 0) {
                Fail("cannot make a socket");
            }
            // Lets the port be bound again soon after a run whose old connections still linger in
            // TIME_WAIT.
            const int on = 1;
            ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(m_serve.port));
            if (::bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
                    0 ||
                ::listen(m_listen, 4) != 0) {
                Fail("cannot serve TCP on port " + std::to_string(m_serve.port));
            }
            // With port 0 the kernel picks the port, so the real number has to be read back from
            // the bound socket.
            socklen_t size = sizeof address;
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
            m_port = ntohs(address.sin_port);
        }
        if (m_serve.pty) {
            m_pty.fd = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (m_pty.fd < 0 || ::grantpt(m_pty.fd) != 0 || ::unlockpt(m_pty.fd) != 0) {
                Fail("cannot open a pseudo-terminal");
            }
            NonBlocking(m_pty.fd);
            char path[128];
            if (::ptsname_r(m_pty.fd, path, sizeof path) != 0) {
                Fail("cannot name the pseudo-terminal");
            }
            m_ptyPath = path;
            m_ptyKeeper = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (m_ptyKeeper < 0) {
                Fail("cannot open " + m_ptyPath);
            }
            // Raw from the start: no echo, no line editing, before any client sets it so.
            termios settings{};
            ::tcgetattr(m_ptyKeeper, &settings);
            ::cfmakeraw(&settings);
            ::tcsetattr(m_ptyKeeper, TCSANOW, &settings);
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the descriptors opened so far are
        // released here; those not yet opened are still -1 and are skipped.
        Stop();
        throw;
    }
}

Server::~Server()
{
    Stop();
}

std::vector<std::string> Server::LinkNames() const
{
    std::vector<std::string> names;
    if (m_listen >= 0) {
        names.push_back("tcp:127.0.0.1:" + std::to_string(m_port));
    }
    if (!m_ptyPath.empty()) {
        names.push_back("serial:" + m_ptyPath);
    }
    return names;
}

void Server::Start()
{
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { Run(); });
    }
}

void Server::Stop()
{
    if (m_thread.joinable()) {
        // The byte makes the wake pipe readable, which ends a poll that would otherwise wait
        // without limit. Joining comes before any close, so the loop can't touch a closed or
        // reused descriptor.
        const char stop = 's';
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    CloseClient();
    ClosePty();
    if (m_listen >= 0) {
        ::close(m_listen);
        m_listen = -1;
    }
    for (int& fd : m_wake) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

void Server::CloseClient()
{
    if (m_client.fd >= 0) {
        ::close(m_client.fd);
    }
    // Besides the descriptor this discards half a line received and replies unsent, so nothing
    // carries over to the next client.
    m_client = Channel{};
}

void Server::ClosePty()
{
    if (m_pty.fd >= 0) {
        ::close(m_pty.fd);
    }
    if (m_ptyKeeper >= 0) {
        ::close(m_ptyKeeper);
        m_ptyKeeper = -1;
    }
    m_pty = Channel{};
}

bool Server::Answer(Channel& channel)
{
    for (;;) {
        const std::size_t end = channel.in.find('\n');
        if (end == std::string::npos) {
            // Only an unfinished line is measured: 4096 bytes without a newline are kept, 4097 are
            // cleared.
            if (channel.in.size() > LongestLine) {
                channel.in.clear();
            }
            return true;
        }
        const std::string line = channel.in.substr(0, end);
        // Input "A\nB\nC" is handled as "A" and then "B", while "C" stays until its newline
        // arrives.
        channel.in.erase(0, end + 1);
        Output output;
        {
            // The lock ends before the log callback runs, so a slow callback doesn't hold up
            // WithInstrument.
            std::lock_guard<std::mutex> lock(m_mutex);
            output = m_instrument.Handle(line);
        }
        if (m_serve.log) {
            m_serve.log(line);
        }
        // Replies already queued by earlier lines are lost too, since Run closes the channel
        // without flushing it.
        if (output.drop) {
            return false;
        }
        channel.out += output.bytes;
    }
}

bool Server::Flush(Channel& channel)
{
    while (!channel.out.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the process.
        const ssize_t n = ::send(channel.fd, channel.out.data(), channel.out.size(), MSG_NOSIGNAL);
        // A pseudo-terminal is no socket: write(2) instead.
        const ssize_t sent = n < 0 && errno == ENOTSOCK
                                 ? ::write(channel.fd, channel.out.data(), channel.out.size())
                                 : n;
        if (sent > 0) {
            // A partial write is normal: if 600 of 1000 bytes go out, the other 400 stay at the
            // front for the next try.
            channel.out.erase(0, static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        // A full buffer isn't a failure; the rest stays queued and Run waits for room to send it.
        return sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

void Server::Run()
{
    for (;;) {
        // Rebuilt on each pass because channels open and close between polls; the wake pipe is
        // always entry 0.
        std::vector<pollfd> fds = {{m_wake[0], POLLIN, 0}};
        const auto watch = [&fds](int fd, const Channel* channel) {
            if (fd >= 0) {
                // POLLOUT is requested only while output waits; an idle socket is nearly always
                // writable, and poll would return at once every time.
                const short events = static_cast<short>(
                    POLLIN | (channel != nullptr && !channel->out.empty() ? POLLOUT : 0));
                fds.push_back({fd, events, 0});
            }
        };
        // The client before the listening socket: a client that has just closed is let go
        // before the next one is taken.
        watch(m_client.fd, &m_client);
        watch(m_pty.fd, &m_pty);
        watch(m_listen, nullptr);
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            const pollfd& ready = fds[i];
            if (ready.revents == 0) {
                continue;
            }
            if (ready.fd == m_listen) {
                const int client =
                    ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                // The current client may have closed after poll returned, so it is checked again
                // before the newcomer is turned away.
                if (client >= 0 && m_client.fd >= 0 && !Gone(m_client.fd)) {
                    ::close(client); // one client at a time
                } else if (client >= 0) {
                    CloseClient();
                    m_client.fd = client;
                }
                continue;
            }
            const bool isClient = ready.fd == m_client.fd;
            Channel& channel = isClient ? m_client : m_pty;
            bool open = true;
            if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char chunk[512];
                // One chunk per pass is enough: poll reports the descriptor again while unread
                // bytes remain, and the other channel gets its turn.
                const ssize_t n = ::read(channel.fd, chunk, sizeof chunk);
                if (n > 0) {
                    channel.in.append(chunk, static_cast<std::size_t>(n));
                    open = Answer(channel);
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR && errno != EIO)) {
                    open = false;
                }
            }
            // Replies go out in the same pass that produced them; this also serves a wake-up for
            // POLLOUT alone, where nothing was read.
            if (open) {
                open = Flush(channel);
            }
            if (!open) {
                isClient ? CloseClient() : ClosePty();
            }
        }
    }
}

} // namespace simulator
