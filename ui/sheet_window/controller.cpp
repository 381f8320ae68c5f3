#include "ui/sheet_window/controller.h"

#include "controller/controller.h"
#include "controller/controller_error.h"
#include "controller/safety.h"
#include "ui/sheet_files/text.h"

#include <QMetaObject>

#include <algorithm>

namespace ui {

namespace {

// Down to the room's pressure from the highest altitude a sheet reaches, at the pair's rates, and
// the vent: minutes, not hours.
constexpr controller::Seconds VentTimeout{1800.0};
// The longest wait for a row to be held; a module that has not settled by then has a fault.
constexpr controller::Seconds HoldTimeout{600.0};

// Both modules move together: a row without an airspeed holds the pitot side at the static
// pressure (no airspeed), so that a climb or a descent never leaves the pitot side below the
// static side, which an airspeed indicator on the bench would take as a reversed airspeed.
controller::PairRequest PairOf(const RowPressures& pressures, controller::PressureUnit unit,
                               double inLimitsPercent, int inLimitsSeconds)
{
    controller::PairRequest request;
    request.setPoints = {pressures.staticPressure,
                         pressures.totalPressure.value_or(pressures.staticPressure)};
    request.unit = unit;
    request.inLimitsPercent = inLimitsPercent;
    request.inLimitsSeconds = inLimitsSeconds;
    request.timeout = HoldTimeout;
    return request;
}

// The pair a ramp or a rate hold left held, as a held row's set-points: the pitot side never
// below the static side, as the driver holds it however the noise of the reading fell.
RowPressures HeldPair(const controller::PitotStatic& pair)
{
    return {pair.staticPressure, std::max(pair.pitotPressure, pair.staticPressure)};
}

QString IdentityText(const controller::Identity& identity)
{
    return Text(identity.maker) + QLatin1Char(' ') + Text(identity.model) +
           QStringLiteral(", serial ") + Text(identity.serial) + QStringLiteral(", software ") +
           Text(identity.version);
}

} // namespace

SheetController::SheetController(QObject* parent)
    : QObject(parent), m_clock(std::make_shared<controller::ScaledClock>())
{
    m_thread.setObjectName(QStringLiteral("controller"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

SheetController::~SheetController()
{
    Disconnect();
    m_thread.quit();
    m_thread.wait();
}

void SheetController::SetClock(std::shared_ptr<const controller::Clock> clock)
{
    // A connected driver waits by the clock it was given; it must outlive the connection.
    if (!m_connected && !m_busy) {
        m_clock = std::move(clock);
    }
}

bool SheetController::Post(std::function<void()> job)
{
    if (m_busy) {
        return false;
    }
    m_busy = true;
    m_ramping = false;
    m_stopRequested = false;
    m_warningHeard = false;
    // A held row's watch gives the driver's thread to the job, within a second.
    m_endHold = true;
    QMetaObject::invokeMethod(m_context, [this, job = std::move(job), session = m_session.load()] {
        m_jobSession = session;
        try {
            if (!m_driver && m_connected) {
                // The watch of a held row lost the link meanwhile, and said so.
                throw controller::ControllerError(controller::ControllerError::Kind::Link,
                                                  "the controller is no longer connected");
            }
            job();
        } catch (const controller::ControllerError& e) {
            Report(Text(e.what()), e.GetKind() == controller::ControllerError::Kind::Link);
        } catch (const std::exception& e) {
            Report(Text(e.what()), false);
        }
    });
    return true;
}

void SheetController::Finish(std::function<void()> onWindowThread)
{
    QMetaObject::invokeMethod(
        this, [this, done = std::move(onWindowThread), session = m_jobSession] {
            if (session != m_session) {
                return; // a job of a connection since closed: its news is no longer true
            }
            m_busy = false;
            done();
        });
}

void SheetController::FinishStopped(controller::PressureUnit unit)
{
    QString held;
    if (m_driver && (m_driver->UnderControl(controller::Role::Static) ||
                     m_driver->UnderControl(controller::Role::Pitot))) {
        const controller::PitotStatic now = m_driver->HoldWhereItStands(unit);
        held = Text(controller::PairText(now, unit));
    }
    Finish([this, held] { Q_EMIT Stopped(held); });
}

bool SheetController::SayProgress(const controller::Progress& seen)
{
    const bool pitot = seen.role == controller::Role::Pitot;
    QMetaObject::invokeMethod(
        this, [this, pitot, seen] { Q_EMIT Measured(pitot, seen.pressure, seen.inLimits); });
    return !m_stopRequested;
}

void SheetController::Report(const QString& message, bool lost)
{
    QStringList said;
    if (lost && m_driver) {
        // Whatever the driver can still say of the modules it left under control.
        for (const std::string& line : m_driver->Close()) {
            said << Text(line);
        }
        m_stopTarget = nullptr;
        m_driver.reset();
    }
    const QString text =
        said.isEmpty() ? message : message + QLatin1Char(' ') + said.join(QLatin1Char(' '));
    Finish([this, text, lost] {
        if (lost) {
            m_connected = false;
        }
        Q_EMIT Failed(text, lost);
    });
}

bool SheetController::Connect(const ControllerChoice& choice, double maxAltitudeFeet)
{
    if (m_connected) {
        return false;
    }
    controller::ControllerSettings settings;
    settings.staticModule = choice.staticModule;
    settings.limits.maxAltitudeFeet = maxAltitudeFeet;
    settings.limits.climbFeetPerMinute = choice.climbFeetPerMinute;
    settings.limits.airspeedKnotsPerMinute = choice.airspeedKnotsPerMinute;
    settings.limits.maxAirspeedKnots =
        choice.maxAirspeedKnots.value_or(controller::DefaultMaxAirspeedKnots);
    const std::string link = choice.link.trimmed().toStdString();
    m_inLimitsPercent = choice.inLimitsPercent;
    m_inLimitsSeconds = choice.inLimitsSeconds;
    return Post([this, link, settings] {
        auto driver = controller::Connect(link, *m_clock, settings);
        const QString identity = IdentityText(driver->Identify());
        m_driver = std::move(driver);
        m_stopTarget = m_driver.get();
        Finish([this, identity] {
            m_connected = true;
            Q_EMIT Connected(identity);
        });
    });
}

bool SheetController::SetRow(const sheets::ReadingKey& key, const RowPressures& pressures,
                             controller::PressureUnit unit)
{
    if (!m_connected) {
        return false;
    }
    return Post([this, key, pressures, unit, inLimitsPercent = m_inLimitsPercent,
                 inLimitsSeconds = m_inLimitsSeconds] {
        const controller::SetOutcome outcome = m_driver->SetBoth(
            PairOf(pressures, unit, inLimitsPercent, inLimitsSeconds),
            [this](const controller::Progress& seen) { return SayProgress(seen); });
        if (outcome.outcome == controller::WaitOutcome::Stopped) {
            FinishStopped(unit);
            return;
        }
        RowPressures measured;
        for (const controller::ModuleStatus& module : outcome.modules) {
            if (module.role == controller::Role::Static) {
                measured.staticPressure = module.reading.pressure;
            } else if (pressures.totalPressure) {
                measured.totalPressure = module.reading.pressure;
            }
        }
        FinishHeld([this, key, measured] { Q_EMIT RowHeld(key, measured); }, unit, pressures,
                   inLimitsPercent);
    });
}

void SheetController::FinishHeld(std::function<void()> onWindowThread,
                                 controller::PressureUnit unit, const RowPressures& setPoints,
                                 double inLimitsPercent)
{
    // Marked before the window hears of it, so that its next job asks the watch to end.
    m_endHold = false;
    m_holding = true;
    Finish(std::move(onWindowThread));
    WatchHeld(unit, setPoints, inLimitsPercent);
}

void SheetController::WatchHeld(controller::PressureUnit unit, const RowPressures& setPoints,
                                double inLimitsPercent)
{
    const int session = m_jobSession;
    controller::Controller::HoldRequest request;
    request.unit = unit;
    request.setPoints = {setPoints.staticPressure,
                         setPoints.totalPressure.value_or(setPoints.staticPressure)};
    request.inLimitsPercent = inLimitsPercent;
    try {
        m_driver->Hold(request, [this, session](const controller::Progress& seen) {
            const bool inLimits = seen.staticInLimits && seen.pitotInLimits;
            QMetaObject::invokeMethod(this, [this, session, seen, inLimits] {
                if (session == m_session) {
                    Q_EMIT Holding(seen.pair.staticPressure, seen.pair.pitotPressure, inLimits);
                }
            });
            return !m_endHold;
        });
    } catch (const controller::ControllerError& e) {
        const bool lost = e.GetKind() == controller::ControllerError::Kind::Link;
        QString text = Text(e.what());
        if (lost && m_driver) {
            for (const std::string& line : m_driver->Close()) {
                text += QLatin1Char(' ') + Text(line);
            }
            m_stopTarget = nullptr;
            m_driver.reset();
        }
        QMetaObject::invokeMethod(this, [this, session, text, lost] {
            if (session != m_session) {
                return;
            }
            if (lost) {
                m_connected = false;
            }
            Q_EMIT Failed(text, lost);
        });
    }
    m_holding = false;
}

bool SheetController::RunLeak(const sheets::ReadingKey& key, double staticPressure,
                              controller::PressureUnit unit, double minutes)
{
    if (!m_connected) {
        return false;
    }
    return Post([this, key, staticPressure, unit, minutes, inLimitsPercent = m_inLimitsPercent,
                 inLimitsSeconds = m_inLimitsSeconds] {
        const controller::SetOutcome held = m_driver->SetBoth(
            PairOf({staticPressure, std::nullopt}, unit, inLimitsPercent, inLimitsSeconds),
            [this](const controller::Progress& seen) {
                const bool pitot = seen.role == controller::Role::Pitot;
                QMetaObject::invokeMethod(this, [this, pitot, seen] {
                    Q_EMIT Measured(pitot, seen.pressure, seen.inLimits);
                });
                return !m_stopRequested;
            });
        if (held.outcome == controller::WaitOutcome::Stopped) {
            FinishStopped(unit);
            return;
        }
        double heldPressure = 0.0;
        for (const controller::ModuleStatus& module : held.modules) {
            if (module.role == controller::Role::Static) {
                heldPressure = module.reading.pressure;
            }
        }
        // From here the static system holds its pressure by itself, and what it loses is the
        // leak; the pitot side follows it.
        const controller::Controller::LeakOutcome leak = m_driver->LeakHold(
            unit, controller::Seconds(minutes * 60.0), [this](const controller::Progress& seen) {
                QMetaObject::invokeMethod(
                    this, [this, seen] { Q_EMIT Measured(false, seen.pressure, false); });
                return !m_stopRequested;
            });
        if (leak.outcome == controller::WaitOutcome::Stopped) {
            FinishStopped(unit);
            return;
        }
        const double start = leak.start;
        const double end = leak.end;
        Finish([this, key, heldPressure, start, end] {
            Q_EMIT LeakMeasured(key, heldPressure, start, end);
        });
    });
}

bool SheetController::RampAirspeed(const sheets::ReadingKey& key, const sheets::RampPlan& plan,
                                   double knotsPerMinute, controller::PressureUnit unit)
{
    if (!m_connected) {
        return false;
    }
    controller::RampRequest request;
    request.unit = unit;
    request.altitudeFeet = plan.altitudeFeet;
    request.startKnots = plan.startKnots;
    request.ceilingKnots = plan.ceilingKnots;
    request.knotsPerMinute = knotsPerMinute;
    request.inLimitsPercent = m_inLimitsPercent;
    request.inLimitsSeconds = m_inLimitsSeconds;
    request.timeout = HoldTimeout;
    const bool posted = Post([this, key, request, unit, inLimitsPercent = m_inLimitsPercent] {
        // The warning heard ends the ramp through its progress, not the driver's stop, so that no
        // stop is left over for the watch of the pair it holds.
        const controller::RampOutcome outcome =
            m_driver->AirspeedRamp(request, [this, unit](const controller::Progress& seen) {
                const double knots = controller::AirspeedKnots(unit, seen.pair);
                QMetaObject::invokeMethod(this, [this, knots] { Q_EMIT RampMeasured(knots); });
                return !m_stopRequested && !m_warningHeard;
            });
        RampResult result;
        result.heard = m_warningHeard;
        result.knotsPerMinute = request.knotsPerMinute;
        controller::PitotStatic pair = outcome.pair;
        if (outcome.end == controller::RampEnd::NotStarted) {
            // Left as it stood on its way to the start: held there before anything is said.
            result.started = false;
            pair = m_driver->HoldWhereItStands(unit);
        } else if (outcome.end == controller::RampEnd::Stopped && !result.heard) {
            FinishStopped(unit);
            return;
        }
        result.atCeiling = outcome.end == controller::RampEnd::AtCeiling;
        result.casKnots = controller::AirspeedKnots(unit, pair);
        result.measured = {pair.staticPressure, pair.pitotPressure};
        const auto said = [this, key, result] { Q_EMIT RampEnded(key, result); };
        if (!result.started) {
            Finish(said);
            return;
        }
        FinishHeld(said, unit, HeldPair(pair), inLimitsPercent);
    });
    m_ramping = posted;
    return posted;
}

void SheetController::HearWarning()
{
    if (IsRamping()) {
        m_warningHeard = true;
    }
}

bool SheetController::HoldRate(const sheets::ReadingKey& key, const sheets::RateHoldPlan& plan,
                               controller::PressureUnit unit, double settlingSeconds)
{
    if (!m_connected) {
        return false;
    }
    controller::RateHoldRequest request;
    request.unit = unit;
    request.altitudeFeet = plan.altitudeFeet;
    request.feetPerMinute = plan.feetPerMinute;
    request.settling = controller::Seconds(settlingSeconds);
    request.inLimitsPercent = m_inLimitsPercent;
    request.inLimitsSeconds = m_inLimitsSeconds;
    request.timeout = HoldTimeout;
    return Post([this, key, request, unit, inLimitsPercent = m_inLimitsPercent] {
        // Stop reaches the hold through the driver's own stop, which it takes at its next poll,
        // and not through the report, so that none is left over for the next job.
        const controller::RateHoldOutcome outcome = m_driver->HoldVerticalRate(
            request,
            [this, key](const controller::RateReport& report) {
                QMetaObject::invokeMethod(this, [this, key, report] {
                    Q_EMIT RateMeasured(key, report.feetPerMinute, report.altitudeFeet,
                                        report.held);
                });
                return true;
            },
            [this](const controller::Progress& seen) { return SayProgress(seen); });
        if (outcome.end == controller::RateHoldEnd::NotStarted) {
            FinishStopped(unit);
            return;
        }
        RateResult result;
        result.bandEnded = outcome.end == controller::RateHoldEnd::BandEnded;
        result.wasHeld = outcome.heldAt.has_value();
        result.feetPerMinute = outcome.feetPerMinute;
        result.measured = HeldPair(outcome.pair);
        const auto said = [this, key, result] { Q_EMIT RateHoldEnded(key, result); };
        if (!result.bandEnded) {
            Finish(said);
            return;
        }
        FinishHeld(said, unit, result.measured, inLimitsPercent);
    });
}

bool SheetController::Vent(controller::PressureUnit unit)
{
    if (!m_connected) {
        return false;
    }
    return Post([this, unit] {
        const controller::WaitOutcome outcome = m_driver->VentBoth(
            VentTimeout,
            [this](const controller::Progress& seen) {
                const bool pitot = seen.role == controller::Role::Pitot;
                QMetaObject::invokeMethod(
                    this, [this, pitot, seen] { Q_EMIT Measured(pitot, seen.pressure, false); });
                return !m_stopRequested;
            },
            unit);
        if (outcome == controller::WaitOutcome::Stopped) {
            FinishStopped(unit);
            return;
        }
        Finish([this] { Q_EMIT Vented(); });
    });
}

void SheetController::Stop()
{
    m_stopRequested = true;
    m_endHold = true;
    if (controller::Controller* driver = m_stopTarget) {
        driver->RequestStop();
    }
}

QStringList SheetController::Disconnect()
{
    if (!m_connected && !m_busy) {
        return {};
    }
    Stop();
    QStringList said;
    // Blocking: the job running ends within a fraction of a second of Stop, and the driver is
    // touched on its own thread only.
    QMetaObject::invokeMethod(
        m_context,
        [this, &said] {
            if (m_driver) {
                for (const std::string& line : m_driver->Close()) {
                    said << Text(line);
                }
                m_stopTarget = nullptr;
                m_driver.reset();
            }
        },
        Qt::BlockingQueuedConnection);
    ++m_session;
    m_connected = false;
    m_busy = false;
    return said;
}

} // namespace ui
