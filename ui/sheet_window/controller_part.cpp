#include "ui/sheet_window/controller_part.h"

#include "controller/envelope.h"
#include "controller/safety.h"
#include "sheets/bench_pressures.h"
#include "sheets/set_points.h"
#include "ui/sheet_files/text.h"
#include "ui/sheet_window/dialogs.h"
#include "ui/sheet_window/tables.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <cassert>

namespace ui {

namespace {

// Above the sheet's highest airspeed, the maximum the Connect dialog offers: the in-limits band
// and an overshoot of a test point, no more.
constexpr double AirspeedMarginKnots = 25.0;

QString PressureText(double pressure)
{
    return QString::number(pressure, 'f', 4);
}

} // namespace

SheetControllerPart::SheetControllerPart(Host& host, sheets::SheetSession& session,
                                         SheetDialogs& dialogs, QWidget& window)
    : m_host(host), m_session(session), m_dialogs(dialogs)
{
    m_controller = new SheetController(this);
    m_state = new QLabel(&window);
    m_state->setObjectName(QStringLiteral("controllerState"));

    connect(m_controller, &SheetController::Connected, this, [this](const QString& identity) {
        m_name = identity;
        ShowState(QStringLiteral("connected"));
    });
    connect(m_controller, &SheetController::Measured, this, &SheetControllerPart::ShowMeasured);
    connect(m_controller, &SheetController::RowHeld, this, &SheetControllerPart::RowHeld);
    connect(m_controller, &SheetController::Holding, this, &SheetControllerPart::ShowHolding);
    connect(m_controller, &SheetController::LeakMeasured, this, &SheetControllerPart::LeakMeasured);
    connect(m_controller, &SheetController::Vented, this,
            [this] { ShowState(QStringLiteral("at ground, vented to the room's pressure")); });
    connect(m_controller, &SheetController::Stopped, this, [this](const QString& held) {
        ShowState(held.isEmpty() ? QStringLiteral("stopped; nothing was under control to hold")
                                 : QStringLiteral("stopped; both sides held where they stand, "
                                                  "control on: ") +
                                       held);
    });
    connect(m_controller, &SheetController::Failed, this, &SheetControllerPart::Failed);
}

void SheetControllerPart::FillMenu(QMenu* menu)
{
    m_connectAction =
        menu->addAction(QStringLiteral("&Connect..."), this, &SheetControllerPart::ConnectChosen);
    menu->addSeparator();
    m_setAction = menu->addAction(QStringLiteral("&Set Point"), QKeySequence(Qt::Key_F5), this,
                                  &SheetControllerPart::SetCurrentPoint);
    m_nextAction = menu->addAction(QStringLiteral("Set &Next Point"), QKeySequence(Qt::Key_F6),
                                   this, &SheetControllerPart::SetNextPoint);
    m_leakAction =
        menu->addAction(QStringLiteral("Run &Leak Test"), this, &SheetControllerPart::RunLeakTest);
    m_stopAction = menu->addAction(QStringLiteral("S&top"), QKeySequence(Qt::Key_F8), this,
                                   &SheetControllerPart::StopController);
    m_ventAction = menu->addAction(QStringLiteral("Go to &Ground"), this,
                                   &SheetControllerPart::VentController);
    menu->addSeparator();
    m_disconnectAction = menu->addAction(QStringLiteral("&Disconnect"), this,
                                         &SheetControllerPart::DisconnectController);
    UpdateActions();
}

void SheetControllerPart::UpdateActions()
{
    const bool connected = m_controller->IsConnected();
    const bool idle = !m_controller->IsBusy();
    m_connectAction->setEnabled(!connected && idle);
    for (QAction* action : {m_setAction, m_nextAction, m_leakAction, m_ventAction}) {
        action->setEnabled(connected && idle);
    }
    m_stopAction->setEnabled(!idle);
    m_disconnectAction->setEnabled(connected || !idle);
}

void SheetControllerPart::ShowState(const QString& state)
{
    m_state->setText(m_controller->IsConnected()
                         ? QStringLiteral("Controller ") + m_name + QStringLiteral(": ") + state
                         : QStringLiteral("Controller: ") + state);
    UpdateActions();
}

void SheetControllerPart::ConnectChosen()
{
    ControllerChoice last = m_choice;
    if (!last.maxAirspeedKnots) {
        last.maxAirspeedKnots = MaxAirspeedFor();
    }
    const std::optional<ControllerChoice> choice = m_dialogs.AskControllerChoice(last);
    if (choice) {
        ConnectController(*choice);
    }
}

bool SheetControllerPart::ConnectController(const ControllerChoice& choice)
{
    m_choice = choice;
    if (!m_controller->Connect(choice, sheets::HighestAltitudeToSetFeet(m_session.Graded()))) {
        return false;
    }
    ShowState(QStringLiteral("connecting to ") + choice.link);
    return true;
}

controller::PressureUnit SheetControllerPart::ControllerUnit() const
{
    const std::optional<controller::PressureUnit> unit = controller::PressureUnitByOption(
        sheets::RowOf(m_session.Document().setup.pressureUnit).option);
    // Every unit of the calculator's table is one the controller shows.
    assert(unit.has_value());
    return *unit;
}

double SheetControllerPart::MaxAirspeedFor() const
{
    // The sheet's highest airspeed and room for the in-limits band and an overshoot; a sheet
    // without airspeeds takes the driver's default.
    const double highest = sheets::HighestAirspeedToSetKnots(m_session.Graded());
    return highest > 0.0 ? std::min(highest + AirspeedMarginKnots, controller::MostMaxAirspeedKnots)
                         : controller::DefaultMaxAirspeedKnots;
}

bool SheetControllerPart::RefusedToController()
{
    if (m_session.IsSigned()) {
        m_dialogs.ShowError(QStringLiteral("The sheet is signed: the controller records nothing "
                                           "more in it."));
        return true;
    }
    return false;
}

bool SheetControllerPart::SetCurrentPoint()
{
    if (RefusedToController()) {
        return false;
    }
    const std::optional<sheets::ReadingKey> key = m_host.CurrentRow();
    const std::optional<RowPressures> pressures =
        key ? sheets::ShownPressuresToSet(m_session.Graded(), *key) : std::optional<RowPressures>();
    if (!pressures) {
        m_dialogs.ShowError(QStringLiteral("This row has no pressure to set."));
        return false;
    }
    if (m_session.HasReading(*key) &&
        !m_dialogs.AskDropReadings(SlotName({*key, 1}, m_session.Graded()) +
                                   QStringLiteral(" has a reading, taken at the pressure kept "
                                                  "with it. Set the row again? The pressure the "
                                                  "controller then holds replaces it."))) {
        return false;
    }
    if (!m_controller->SetRow(*key, *pressures, ControllerUnit())) {
        return false;
    }
    m_lastSetRow = *key;
    ShowState(QStringLiteral("setting ") + SlotName({*key, 1}, m_session.Graded()));
    return true;
}

bool SheetControllerPart::SetNextPoint()
{
    const std::optional<sheets::ReadingPlace> next =
        m_session.NextRowToSet(m_host.CurrentRow(), m_lastSetRow);
    if (!next) {
        m_dialogs.ShowError(
            QStringLiteral("No row after this one is left without a reading to set."));
        return false;
    }
    m_host.FocusPlace(*next);
    return SetCurrentPoint();
}

bool SheetControllerPart::RunLeakTest()
{
    if (RefusedToController()) {
        return false;
    }
    const std::optional<sheets::ReadingKey> key = m_session.LeakRow(m_host.CurrentRow());
    const std::optional<RowPressures> pressures =
        key ? sheets::ShownPressuresToSet(m_session.Graded(), *key) : std::optional<RowPressures>();
    if (!pressures) {
        m_dialogs.ShowError(QStringLiteral("The sheet has no leak test to run."));
        return false;
    }
    if (!m_session.TakesReading({*key, 2})) {
        m_dialogs.ShowError(QStringLiteral("The sheet takes the leak test's loss as given, not as "
                                           "two readings: clear the loss in the form to measure "
                                           "it."));
        return false;
    }
    if (m_session.Document().readings.count(*key) != 0 &&
        !m_dialogs.AskDropReadings(SlotName({*key, 1}, m_session.Graded()) +
                                   QStringLiteral(" has readings. The controller's measurement "
                                                  "replaces them. Go on?"))) {
        return false;
    }
    if (!m_controller->RunLeak(*key, pressures->staticPressure, ControllerUnit(),
                               m_session.LeakMinutes(*key))) {
        return false;
    }
    ShowState(QStringLiteral("leak test at ") + SlotName({*key, 1}, m_session.Graded()));
    return true;
}

bool SheetControllerPart::VentController()
{
    if (!m_controller->Vent(ControllerUnit())) {
        return false;
    }
    ShowState(QStringLiteral("going to ground: both sides down together, then vented"));
    return true;
}

void SheetControllerPart::StopController()
{
    m_controller->Stop();
}

void SheetControllerPart::DisconnectController()
{
    const QStringList said = m_controller->Disconnect();
    ShowState(QStringLiteral("not connected"));
    if (!said.isEmpty()) {
        m_dialogs.ShowInformation(QStringLiteral("The controller is disconnected. ") +
                                  said.join(QLatin1Char(' ')));
    }
}

void SheetControllerPart::ShowMeasured(bool pitot, double pressure, bool inLimits)
{
    ShowState((pitot ? QStringLiteral("pitot ") : QStringLiteral("static ")) +
              PressureText(pressure) + QLatin1Char(' ') +
              Text(m_session.Graded().pressureUnitName) +
              (inLimits ? QStringLiteral(", in limits") : QString()));
}

void SheetControllerPart::ShowHolding(double staticPressure, double pitotPressure, bool inLimits)
{
    if (m_controller->IsBusy()) {
        return; // the watch's last word, after the next job has begun
    }
    const controller::PressureUnit unit = ControllerUnit();
    const QString pair = Text(controller::PairText({staticPressure, pitotPressure}, unit));
    ShowState(QStringLiteral("held, read the instrument: ") + pair +
              (inLimits ? QStringLiteral(", in limits") : QStringLiteral(", NOT IN LIMITS")));
    if (!inLimits && !m_heldOutOfLimitsSaid) {
        m_heldOutOfLimitsSaid = true; // once, not once a second
        m_dialogs.ShowWarning(QStringLiteral("The pressure controller: the held row is out of "
                                             "limits (") +
                              pair + QStringLiteral("). Wait, or set the row again."));
    } else if (inLimits) {
        m_heldOutOfLimitsSaid = false;
    }
}

void SheetControllerPart::RowHeld(const sheets::ReadingKey& key, const RowPressures& measured)
{
    m_heldOutOfLimitsSaid = false;
    if (!m_session.TakesFromController(key)) {
        ShowState(QStringLiteral("held, but the row is no longer on the sheet"));
        return;
    }
    try {
        m_session.RecordApplied(key, {measured.staticPressure, measured.totalPressure});
    } catch (const sheets::InputError& e) {
        ShowState(QStringLiteral("held, but not kept: ") + Text(e.what()));
        return;
    }
    ShowState(QStringLiteral("held at ") + PressureText(measured.staticPressure) +
              QLatin1Char(' ') + Text(m_session.Graded().pressureUnitName) +
              QStringLiteral("; read the instrument"));
    m_host.ShowControllerChange();
}

void SheetControllerPart::LeakMeasured(const sheets::ReadingKey& key, double held, double start,
                                       double end)
{
    if (!m_session.TakesFromController(key)) {
        ShowState(QStringLiteral("measured, but the row is no longer on the sheet"));
        return;
    }
    try {
        m_session.PutLeakMeasured(key, held, start, end);
    } catch (const sheets::InputError& e) {
        ShowState(QStringLiteral("measured, but not kept: ") + Text(e.what()));
        return;
    }
    ShowState(QStringLiteral("leak measured; both sides held where they stand"));
    m_host.ShowControllerChange();
}

void SheetControllerPart::Failed(const QString& message, bool lost)
{
    ShowState(lost ? QStringLiteral("link lost") : QStringLiteral("fault"));
    m_dialogs.ShowError(QStringLiteral("The pressure controller: ") + message);
}

} // namespace ui
