// Ctrl-C or a kill while a controller command runs: the wait in progress stops, and the
// controller is closed as on any other way out (control off, the front panel back, and said so),
// rather than the program ending with a module holding a pressure nobody watches. The signals
// are blocked on this thread while it lives and taken by a thread of its own.
#pragma once

#include "controller/controller.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

namespace cli {

class StopOnSignal
{
public:
    StopOnSignal();
    ~StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

    // device hears of a signal, one that came before included; nullptr detaches it.
    void Attach(controller::Controller* device);
    // The signal taken, or 0.
    int Signal() const { return m_signal; }

private:
    void Watch();

    sigset_t m_signals{};
    sigset_t m_before{};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_signal{0};
    std::mutex m_mutex;
    controller::Controller* m_device = nullptr;
    std::thread m_thread;
};

// "SIGINT", "SIGHUP", "SIGQUIT" or "SIGTERM", as the messages name what stopped a command.
std::string SignalName(int signal);

} // namespace cli
