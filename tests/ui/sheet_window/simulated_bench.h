// What the window's tests against the simulated controller share: the simulator served in
// process on a free TCP port, on a clock the driver's sleeps step fifty times faster than real
// time, and the window shown, active and connected to it.
#pragma once

#include "simulator/server.h"
#include "stepped_clock.h"
#include "ui/sheet_window/controller.h"
#include "ui/sheet_window/window.h"

#include <QTest>

#include <memory>

namespace simulated_bench {

constexpr double TimeScale = 50.0;
// Generous: a sanitized build runs many times slower than this one.
constexpr int JobTimeoutMs = 60000;

inline std::shared_ptr<SteppedClock> TestClock()
{
    return std::make_shared<SteppedClock>(TimeScale);
}

inline std::unique_ptr<simulator::Server> Serve(const controller::Clock& clock,
                                                const simulator::SimSettings& sim = {})
{
    simulator::ServeSettings serve;
    serve.port = 0;
    serve.pty = false;
    auto server = std::make_unique<simulator::Server>(clock, sim, serve);
    server->Start();
    return server;
}

inline void WaitIdle(ui::SheetWindow& window)
{
    QTRY_VERIFY_WITH_TIMEOUT(!window.Controller()->IsBusy(), JobTimeoutMs);
}

// The window waits by the simulator's clock; a failure is the test's (QTest::currentTestFailed).
inline void ShowConnected(ui::SheetWindow& window, const simulator::Server& server,
                          std::shared_ptr<const controller::Clock> clock,
                          ui::ControllerChoice choice = {})
{
    window.Controller()->SetClock(std::move(clock));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    choice.link = QStringLiteral("tcp:127.0.0.1:") + QString::number(server.Port());
    QVERIFY(window.ConnectController(choice));
    QTRY_VERIFY_WITH_TIMEOUT(window.Controller()->IsConnected(), JobTimeoutMs);
}

} // namespace simulated_bench
