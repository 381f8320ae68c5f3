// The simulator on the wire: a TCP port on the loopback interface (one client at a time, as the
// controller takes) and a pseudo-terminal that a serial link opens like an RS-232 port. Both
// feed one Instrument. The server runs on a thread of its own, so a test can start it in
// process, talk to it through the driver and look at the instrument between commands.
#pragma once

#include "simulator/instrument.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace simulator {

struct ServeSettings
{
    bool tcp = true;
    int port = 5025; // 0: any free port
    bool pty = true;
    // Each line received, as the instrument reads it (for --log); called on the server's thread.
    std::function<void(const std::string&)> log;
};

class Server
{
public:
    // Binds the port and opens the pseudo-terminal; throws std::runtime_error with the reason.
    Server(const controller::Clock& clock, const SimSettings& sim, ServeSettings serve);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    void Start();
    void Stop();

    // The links the driver names it by: "tcp:127.0.0.1:PORT", "serial:/dev/pts/N".
    std::vector<std::string> LinkNames() const;
    int Port() const { return m_port; }
    const std::string& PtyPath() const { return m_ptyPath; }

    // work(instrument), with the server's thread kept out meanwhile.
    template <typename Work> auto WithInstrument(Work work)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return work(m_instrument);
    }

private:
    struct Channel
    {
        int fd = -1;
        std::string in;
        std::string out;
    };

    void Run();
    // Lines complete in the channel's input answered into its output; false when the
    // instrument dropped the link.
    bool Answer(Channel& channel);
    // Writes what the channel's output holds, as far as the other side takes it; false on a
    // broken connection.
    static bool Flush(Channel& channel);
    void CloseClient();
    void ClosePty();

    std::mutex m_mutex;
    Instrument m_instrument;
    ServeSettings m_serve;
    int m_listen = -1;
    int m_port = 0;
    Channel m_client;
    Channel m_pty;
    int m_ptyKeeper = -1; // the terminal side, held open so the master never sees a hang-up
    std::string m_ptyPath;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace simulator
