#include "cli/stop_on_signal.h"

#include <pthread.h>

namespace cli {

StopOnSignal::StopOnSignal()
{
    sigemptyset(&m_signals);
    // A closed terminal (SIGHUP) or Ctrl-\\ (SIGQUIT) leaves as Ctrl-C does, never with a
    // module left under control and the front panel locked.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&m_signals, signal);
    }
    pthread_sigmask(SIG_BLOCK, &m_signals, &m_before);
    m_thread = std::thread([this] { Watch(); });
}

StopOnSignal::~StopOnSignal()
{
    m_done = true;
    m_thread.join();
    pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
}

void StopOnSignal::Attach(controller::Controller* device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_device = device;
    if (m_device != nullptr && m_signal != 0) {
        m_device->RequestStop();
    }
}

void StopOnSignal::Watch()
{
    // Short slices, so that the destructor's join never waits long.
    const timespec slice{0, 50'000'000};
    while (!m_done) {
        const int signal = sigtimedwait(&m_signals, nullptr, &slice);
        if (signal > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_signal = signal;
            if (m_device != nullptr) {
                m_device->RequestStop();
            }
        }
    }
}

std::string SignalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    case SIGQUIT:
        return "SIGQUIT";
    default:
        return "SIGTERM";
    }
}

} // namespace cli
