// The test-sheet window's pressure controller: the driver runs on a thread of its own, so that
// the window stays live while a module slews and settles, and every result comes back to the
// window's thread as a signal. One job at a time: a second is refused while one runs, and Stop
// ends a wait within a fraction of a second, leaving the controller as it stood.
//
// Closing gives the front panel back with control switched off; it never vents on its own.
#pragma once

#include "controller/clock.h"
#include "controller/controller.h"
#include "controller/pressure_units.h"
#include "sheets/bench_pressures.h"
#include "sheets/sheet.h"

#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace ui {

// What the technician chooses when connecting: where the controller is, which module holds
// the static pressure, and how fast a pressure may change.
struct ControllerChoice
{
    QString link = QStringLiteral("tcp:localhost");
    int staticModule = 1; // the pitot module is the other one
    std::optional<double> climbFeetPerMinute;
    std::optional<double> airspeedKnotsPerMinute;
    // The highest airspeed the pair may put across the indicator; none: the driver's default.
    std::optional<double> maxAirspeedKnots;
    double inLimitsPercent = 0.01;
    int inLimitsSeconds = 2;
    // The overspeed warning test's ramp of airspeed, and how long a vertical speed row's rate
    // must stay in its band before it counts as held: the driver's defaults.
    double rampKnotsPerMinute = controller::DefaultRampKnotsPerMinute;
    double rateSettlingSeconds = controller::DefaultRateSettling.count();
};

// The pressures a row is set to, in the sheet's unit: the total pressure for airspeed rows.
using RowPressures = sheets::RowPressures;

// How an overspeed row's ramp ended, with the airspeed and both pressures measured then.
struct RampResult
{
    bool started = true;    // false: stopped on its way to the start, and held where it stood
    bool heard = false;     // stopped by HearWarning
    bool atCeiling = false; // reached its ceiling without the warning, and held there
    double casKnots = 0.0;
    RowPressures measured; // the total pressure in totalPressure
    double knotsPerMinute = 0.0;
};

// How a vertical speed row's rate hold ended.
struct RateResult
{
    bool bandEnded = false; // at the end of its band, and held there; else stopped and held
    bool wasHeld = false;   // the rate was held at some time
    std::optional<double> feetPerMinute; // measured at the end
    RowPressures measured;
};

class SheetController : public QObject
{
    Q_OBJECT
public:
    explicit SheetController(QObject* parent = nullptr);
    // Closes a controller still connected, as Disconnect does.
    ~SheetController() override;

    // The clock the waits and the leak test's minutes run by; real time unless a test makes
    // it run faster. Taken only while nothing is connected.
    void SetClock(std::shared_ptr<const controller::Clock> clock);

    bool IsConnected() const { return m_connected; }
    bool IsBusy() const { return m_busy; }

    // Each starts a job and returns at once; false when one is still running or nothing is
    // connected. maxAltitudeFeet: no static set-point stands for a higher altitude.
    bool Connect(const ControllerChoice& choice, double maxAltitudeFeet);
    bool SetRow(const sheets::ReadingKey& key, const RowPressures& pressures,
                controller::PressureUnit unit);
    // Sets the static pressure, waits until it is held, switches control off and reads the
    // pressure at once and again after minutes by the clock.
    bool RunLeak(const sheets::ReadingKey& key, double staticPressure,
                 controller::PressureUnit unit, double minutes);
    // An overspeed row's ramp: the row's altitude held while the airspeed rises from the plan's
    // start at knotsPerMinute, until HearWarning or Stop, or to the plan's ceiling, which it never
    // passes; RampEnded says how it ended. Held then, and watched as a held row is.
    bool RampAirspeed(const sheets::ReadingKey& key, const sheets::RampPlan& plan,
                      double knotsPerMinute, controller::PressureUnit unit);
    // The warning sounded: the ramp running stops within a poll, both sides held where they were
    // read, and RampEnded gives the airspeed measured there.
    void HearWarning();
    bool IsRamping() const { return m_busy && m_ramping; }
    // A vertical speed row's rate held about the plan's altitude, the rate held once it stayed in
    // its band for settlingSeconds; RateMeasured each poll, RateHoldEnded at Stop or at the end of
    // the band.
    bool HoldRate(const sheets::ReadingKey& key, const sheets::RateHoldPlan& plan,
                  controller::PressureUnit unit, double settlingSeconds);
    // Go to ground: both sides down together to the room's pressure, then vented; unit is the
    // one the pressures are shown in.
    bool Vent(controller::PressureUnit unit);
    // Ends the job's wait; both sides under control are held where they stand.
    void Stop();
    // Control off on the modules this window switched on, the front panel given back. Waits for
    // a running job to stop. Returns what the technician must be told.
    QStringList Disconnect();

Q_SIGNALS:
    void Connected(const QString& identity);
    // Each poll of a wait: the module's measured pressure and whether it is in limits.
    void Measured(bool pitot, double pressure, bool inLimits);
    // The row's pressures held in limits, as measured then. The row stays held and watched
    // (Holding, once a second) until the next job or Disconnect.
    void RowHeld(const sheets::ReadingKey& key, const ui::RowPressures& measured);
    // A held row, live: both sides as measured, in the row's unit, and whether both are in limits.
    void Holding(double staticPressure, double pitotPressure, bool inLimits);
    // A ramp's airspeed as measured at each poll, on the way to its start and on the ramp.
    void RampMeasured(double casKnots);
    void RampEnded(const sheets::ReadingKey& key, const ui::RampResult& result);
    // A rate hold's measured rate at each poll once the meter's window is full, the altitude it
    // passes and whether the rate is held.
    void RateMeasured(const sheets::ReadingKey& key, double feetPerMinute, double altitudeFeet,
                      bool held);
    void RateHoldEnded(const sheets::ReadingKey& key, const ui::RateResult& result);
    // The leak test's pressures at its start and its end, and the pressure held before it.
    void LeakMeasured(const sheets::ReadingKey& key, double held, double start, double end);
    void Vented();
    // The job was stopped before it was done; held says where both sides were held, in the
    // unit of the job (empty when nothing was under control to hold).
    void Stopped(const QString& held);
    // A fault of the controller or its link; with lost, the controller is no longer connected.
    void Failed(const QString& message, bool lost);

private:
    // Runs job on the driver's thread; the result comes back through the signals.
    bool Post(std::function<void()> job);
    // On the driver's thread: what a fault becomes, for the window's thread.
    void Report(const QString& message, bool lost);
    void Finish(std::function<void()> onWindowThread);
    // On the driver's thread, once a row is held: watched until the next job asks it to end.
    // A fault is said without ending that job's wait.
    void WatchHeld(controller::PressureUnit unit, const RowPressures& setPoints,
                   double inLimitsPercent);
    // On the driver's thread, at the end of a job that leaves both sides held at setPoints: said
    // on the window's thread, then watched as WatchHeld watches them.
    void FinishHeld(std::function<void()> onWindowThread, controller::PressureUnit unit,
                    const RowPressures& setPoints, double inLimitsPercent);
    // On the driver's thread, after a stop: both sides held where they stand, and said.
    void FinishStopped(controller::PressureUnit unit);
    // On the driver's thread: a wait's progress said as the Measured signal; false once a stop
    // is asked for.
    bool SayProgress(const controller::Progress& seen);

    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread; jobs run in its slots
    std::shared_ptr<const controller::Clock> m_clock;
    std::unique_ptr<controller::Controller> m_driver; // touched only on m_thread
    std::atomic<controller::Controller*> m_stopTarget{nullptr};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_holding{false}; // the driver's thread watches a held row
    std::atomic<bool> m_warningHeard{false};
    bool m_ramping = false; // the job running is a ramp
    std::atomic<bool> m_endHold{false};
    // Each Disconnect starts a new session; what a job of an earlier one reports is dropped.
    std::atomic<int> m_session{0};
    int m_jobSession = 0; // the session of the job running, on m_thread
    bool m_connected = false;
    bool m_busy = false;
    double m_inLimitsPercent = 0.01;
    int m_inLimitsSeconds = 2;
};

} // namespace ui
