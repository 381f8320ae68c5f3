/*
 * Runs a pressure controller on behalf of the test sheet. A command checks that the sheet can take
 * a result, asks before a reading is replaced, hands the job to the SheetController and returns at
 * once; the outcome arrives later by signal, and the receiving slot stores it in the session and
 * tells the host. What a command must remember until then, such as the ramp's ceiling, is kept in
 * members. FillMenu has to come before anything that shows a state or a row, because those touch
 * the actions it creates. Slots check the row again before storing, since the sheet can change
 * while a job runs.
 */
#include "ui/sheet_window/controller_part.h"

#include "controller/envelope.h"
#include "controller/rates.h"
#include "controller/safety.h"
#include "sheets/bench_pressures.h"
#include "sheets/set_points.h"
#include "ui/sheet_files/text.h"
#include "ui/sheet_window/dialogs.h"
#include "ui/sheet_window/tables.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ui {

namespace {

// Above the sheet's highest airspeed, the maximum the Connect dialog offers: the in-limits band
// and an overshoot of a test point, no more.
constexpr double AirspeedMarginKnots = 25.0;

// Gives the number without its unit, which the caller adds: 29.92126 becomes "29.9213".
QString PressureText(double pressure)
{
    return QString::number(pressure, 'f', 4);
}

// An airspeed as the point panel shows a ramp's: to a tenth, the noise of the measurement.
QString KnotsText(double knots)
{
    // 148.26 becomes "148.3 kt".
    return QString::number(knots, 'f', 1) + QStringLiteral(" kt");
}

// A measured vertical rate and the altitude it passes, to the foot.
QString RateText(double feetPerMinute, double altitudeFeet)
{
    // The sign stays on the rate, so a descent reads "-1000 ft/min at 5000 ft".
    return QString::number(feetPerMinute, 'f', 0) + QStringLiteral(" ft/min at ") +
           QString::number(altitudeFeet, 'f', 0) + QStringLiteral(" ft");
}

} // namespace

SheetControllerPart::SheetControllerPart(Host& host, sheets::SheetSession& session,
                                         SheetDialogs& dialogs, QWidget& window)
    : m_host(host), m_session(session), m_dialogs(dialogs)
{
    // The controller is a child of the part and goes with it. The state label and the moves panel
    // are children of the window instead, because the window places them; the two move labels
    // belong to the panel.
    m_controller = new SheetController(this);
    m_state = new QLabel(&window);
    m_state->setObjectName(QStringLiteral("controllerState"));
    m_moves = new QWidget(&window);
    m_moves->setObjectName(QStringLiteral("controllerMoves"));
    m_rampRate = new QLabel(m_moves);
    m_rampRate->setObjectName(QStringLiteral("rampRate"));
    m_moveState = new QLabel(m_moves);
    m_moveState->setObjectName(QStringLiteral("moveState"));
    // font() gives a read-only reference, so the bold weight is set on a copy and put back.
    QFont live = m_moveState->font();
    live.setBold(true);
    m_moveState->setFont(live);

    // The name is stored before ShowState runs, because ShowState puts it into the label once the
    // controller reports itself connected.
    connect(m_controller, &SheetController::Connected, this, [this](const QString& identity) {
        m_name = identity;
        ShowState(QStringLiteral("connected"));
    });
    // With this as the receiver, Qt drops the connections when the part is destroyed, so no slot
    // runs on a part that is gone.
    connect(m_controller, &SheetController::Measured, this, &SheetControllerPart::ShowMeasured);
    connect(m_controller, &SheetController::RowHeld, this, &SheetControllerPart::RowHeld);
    connect(m_controller, &SheetController::Holding, this, &SheetControllerPart::ShowHolding);
    connect(m_controller, &SheetController::LeakMeasured, this, &SheetControllerPart::LeakMeasured);
    connect(m_controller, &SheetController::RampMeasured, this, &SheetControllerPart::ShowRamp);
    connect(m_controller, &SheetController::RampEnded, this, &SheetControllerPart::RampEnded);
    connect(m_controller, &SheetController::RateMeasured, this, &SheetControllerPart::ShowRate);
    connect(m_controller, &SheetController::RateHoldEnded, this,
            &SheetControllerPart::RateHoldEnded);
    connect(m_controller, &SheetController::Vented, this,
            [this] { ShowState(QStringLiteral("at ground, vented to the room's pressure")); });
    // An empty held text means that neither side was under control when Stop came, so there is no
    // pressure pair to show.
    connect(m_controller, &SheetController::Stopped, this, [this](const QString& held) {
        ShowState(held.isEmpty() ? QStringLiteral("stopped; nothing was under control to hold")
                                 : QStringLiteral("stopped; both sides held where they stand, "
                                                  "control on: ") +
                                       held);
    });
    connect(m_controller, &SheetController::Failed, this, &SheetControllerPart::Failed);
}

// Call it once, before RowChanged or any command: the action pointers are null until then, and the
// moves panel can take a single layout. It ends in UpdateActions, which asks the host for the
// current row, so the host must be able to answer by now.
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
    m_rampAction =
        menu->addAction(QStringLiteral("&Ramp Airspeed"), this, &SheetControllerPart::RampAirspeed);
    m_rampAction->setObjectName(QStringLiteral("rampAirspeed"));
    // A key of its own, away from Stop, so that a warning heard is never taken for a stop.
    m_heardAction = menu->addAction(QStringLiteral("&Warning Heard"), QKeySequence(Qt::Key_F9),
                                    this, &SheetControllerPart::WarningHeard);
    m_heardAction->setObjectName(QStringLiteral("warningHeard"));
    m_rateAction =
        menu->addAction(QStringLiteral("&Hold Rate"), this, &SheetControllerPart::HoldRate);
    m_rateAction->setObjectName(QStringLiteral("holdRate"));
    m_stopAction = menu->addAction(QStringLiteral("S&top"), QKeySequence(Qt::Key_F8), this,
                                   &SheetControllerPart::StopController);
    m_ventAction = menu->addAction(QStringLiteral("Go to &Ground"), this,
                                   &SheetControllerPart::VentController);
    menu->addSeparator();
    m_disconnectAction = menu->addAction(QStringLiteral("&Disconnect"), this,
                                         &SheetControllerPart::DisconnectController);

    auto* strip = new QHBoxLayout(m_moves);
    strip->setContentsMargins(0, 0, 0, 0);
    // The strip reads: ramp button, ramp rate, Warning Heard, Hold Rate, then the live
    // measurement. The buttons take their object names from the actions, for example
    // "rampAirspeedButton", so an action's name has to be set before this loop.
    for (QAction* action : {m_rampAction, m_heardAction, m_rateAction}) {
        auto* button = new QToolButton(m_moves);
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
        // The default action gives the button its text, its enabled state and its click, so
        // UpdateActions need not know the buttons. RowChanged also uses it to tell them apart.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        strip->addWidget(button);
        if (action == m_rampAction) {
            strip->addWidget(m_rampRate);
        }
    }
    strip->addSpacing(8);
    strip->addWidget(m_moveState);
    UpdateActions();
}

// Chooses what the point panel offers by the row's test: an overspeed row gets the ramp, its rate
// and Warning Heard, a vertical speed row gets Hold Rate, and with any other row, or none, the
// whole panel is hidden.
void SheetControllerPart::RowChanged()
{
    const std::optional<sheets::ReadingKey> row = m_host.CurrentRow();
    const bool overspeed = row && row->test == sheets::Test::Overspeed;
    const bool vsi = row && row->test == sheets::Test::Vsi;
    // While a job runs the text stays, even if the technician looks at another row. Once idle it
    // stays for the row last set and is cleared elsewhere. With no current row and none set yet,
    // both optionals are empty and compare equal, so nothing is cleared.
    if (!m_controller->IsBusy() && row != m_lastSetRow) {
        m_moveState->clear(); // what the last move measured belongs to its row
    }
    for (auto* button : m_moves->findChildren<QToolButton*>()) {
        const QAction* action = button->defaultAction();
        button->setVisible(action == m_rateAction ? vsi : overspeed);
    }
    m_rampRate->setVisible(overspeed);
    // Read from m_choice at each call, which is why ConnectController calls RowChanged after
    // storing a new choice.
    m_rampRate->setText(QStringLiteral("at ") + QString::number(m_choice.rampKnotsPerMinute) +
                        QStringLiteral(" kt/min"));
    m_moves->setVisible(overspeed || vsi);
    UpdateActions();
}

// Derives the enabled state of the commands afresh from the controller, the current row and the
// session, so it can be called at any time and in any order. Commands that start a job need a
// connection and no other job under way; Stop needs a job under way and does not ask for a
// connection.
void SheetControllerPart::UpdateActions()
{
    const bool connected = m_controller->IsConnected();
    const bool idle = !m_controller->IsBusy();
    m_connectAction->setEnabled(!connected && idle);
    for (QAction* action : {m_setAction, m_nextAction, m_leakAction, m_ventAction}) {
        action->setEnabled(connected && idle);
    }
    m_stopAction->setEnabled(!idle);
    // Busy counts here too, so an attempt that is still under way without a connection can be
    // broken off.
    m_disconnectAction->setEnabled(connected || !idle);
    const std::optional<sheets::ReadingKey> row = m_host.CurrentRow();
    // The order of the conditions matters: the row is dereferenced after it is known to exist. A
    // row without a ramp plan leaves the command disabled.
    m_rampAction->setEnabled(connected && idle && row && m_session.RampAt(*row));
    m_heardAction->setEnabled(m_controller->IsRamping());
    m_rateAction->setEnabled(connected && idle && row && m_session.RateHoldAt(*row));
}

void SheetControllerPart::ShowMove(const QString& text)
{
    m_moveState->setText(text);
    m_moveState->setAccessibleName(text);
}

// Refreshes the actions along with the label, so a slot that reports a new state need not call
// UpdateActions itself. The name is shown while connected; one left in m_name from an earlier
// connection stays out of the label.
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
    // The maximum is filled into the copy, not into m_choice. A cancelled dialog therefore changes
    // nothing, and the next opening works the figure out again from the sheet as it is then.
    if (!last.maxAirspeedKnots) {
        last.maxAirspeedKnots = MaxAirspeedFor();
    }
    const std::optional<ControllerChoice> choice = m_dialogs.AskControllerChoice(last);
    if (choice) {
        ConnectController(*choice);
    }
}

// True means that connecting has begun, not that the controller has answered: that comes with the
// Connected signal.
bool SheetControllerPart::ConnectController(const ControllerChoice& choice)
{
    // Stored before Connect because MaxAltitudeFor reads the settling time from m_choice. It stays
    // stored when Connect refuses, so the dialog opens next time with what was just entered.
    m_choice = choice;
    if (!m_controller->Connect(choice, MaxAltitudeFor())) {
        return false;
    }
    RowChanged(); // the ramp's rate chosen
    ShowState(QStringLiteral("connecting to ") + choice.link);
    return true;
}

// Looked up at each call, so a job uses the unit the sheet's setup has at that moment. A unit
// added to the sheet's table needs its counterpart in PressureUnitByOption, or the assert stops a
// debug build.
controller::PressureUnit SheetControllerPart::ControllerUnit() const
{
    const std::optional<controller::PressureUnit> unit = controller::PressureUnitByOption(
        sheets::RowOf(m_session.Document().setup.pressureUnit).option);
    // Every unit of the calculator's table is one the controller shows.
    assert(unit.has_value());
    return *unit;
}

double SheetControllerPart::MaxAltitudeFor() const
{
    // The sheet's own altitudes are the floor of the result; the rate holds below can raise it but
    // not lower it.
    double highest = sheets::HighestAltitudeToSetFeet(m_session.Graded());
    // A rate hold's band reaches as far above its altitude on a descent (its start) as on a
    // climb (its end).
    const controller::Seconds settling(m_choice.rateSettlingSeconds);
    for (const sheets::ReadingPlace& place : m_session.Places()) {
        if (const std::optional<sheets::RateHoldPlan> plan =
                sheets::RateHoldOf(m_session.Graded(), place.key)) {
            const double reach = controller::RateBandReachFeet(plan->feetPerMinute, settling,
                                                               controller::DefaultRateReading);
            // A hold about 10000 ft with a reach of 800 ft needs 10800 ft. If the sheet's highest
            // altitude is also 10000 ft, the result rises to 10800; if it is 20000 ft, it stays
            // there.
            highest = std::max(highest, plan->altitudeFeet + reach);
        }
    }
    return highest;
}

double SheetControllerPart::MaxAirspeedFor() const
{
    // The sheet's highest airspeed and room for the in-limits band and an overshoot; a sheet
    // without airspeeds takes the driver's default.
    const double highest = sheets::HighestAirspeedToSetKnots(m_session.Graded());
    // A highest airspeed of 250 kt gives 275 kt, unless MostMaxAirspeedKnots is lower and caps it.
    // A highest of zero counts as a sheet without airspeeds.
    return highest > 0.0 ? std::min(highest + AirspeedMarginKnots, controller::MostMaxAirspeedKnots)
                         : controller::DefaultMaxAirspeedKnots;
}

// The question is joined straight to the row's name, so it has to begin with a space. A row
// without a reading passes without a dialog; on false the callers end without a further message,
// as the technician has just declined.
bool SheetControllerPart::MayReplaceReading(const sheets::ReadingKey& key, const QString& question)
{
    return !m_session.HasReading(key) ||
           m_dialogs.AskDropReadings(SlotName({key, 1}, m_session.Graded()) + question);
}

// The commands that lead to a reading call this first, before any other question. Going to ground,
// stopping and disconnecting skip it: they write nothing to the sheet and must still work once it
// is signed.
bool SheetControllerPart::RefusedToController()
{
    if (m_session.IsSigned()) {
        m_dialogs.ShowError(QStringLiteral("The sheet is signed: the controller records nothing "
                                           "more in it."));
        return true;
    }
    return false;
}

// True means that the controller has accepted the row, not that the pressure is reached: the
// reading's pressures are stored in RowHeld. The question about an existing reading comes before
// SetRow, so declining it leaves the pressures unmoved.
bool SheetControllerPart::SetCurrentPoint()
{
    if (RefusedToController()) {
        return false;
    }
    const std::optional<sheets::ReadingKey> key = m_host.CurrentRow();
    // With no current row the pressures stay empty, and the check below then covers both a missing
    // row and a row without a pressure. After it, key can be dereferenced.
    const std::optional<RowPressures> pressures =
        key ? sheets::ShownPressuresToSet(m_session.Graded(), *key) : std::optional<RowPressures>();
    if (!pressures) {
        m_dialogs.ShowError(QStringLiteral("This row has no pressure to set."));
        return false;
    }
    if (!MayReplaceReading(*key, QStringLiteral(" has a reading, taken at the pressure kept with "
                                                "it. Set the row again? The pressure the "
                                                "controller then holds replaces it."))) {
        return false;
    }
    if (!m_controller->SetRow(*key, *pressures, ControllerUnit())) {
        return false;
    }
    // Reached after SetRow has accepted. A declined question or a refused job leaves Set Next
    // Point counting from the row set before.
    m_lastSetRow = *key;
    ShowState(QStringLiteral("setting ") + SlotName({*key, 1}, m_session.Graded()));
    return true;
}

bool SheetControllerPart::SetNextPoint()
{
    // Both the row in focus and the row last set are passed on, so the session can weigh where the
    // technician is against where the controller was last sent.
    const std::optional<sheets::ReadingPlace> next =
        m_session.NextRowToSet(m_host.CurrentRow(), m_lastSetRow);
    if (!next) {
        m_dialogs.ShowError(
            QStringLiteral("No row after this one is left without a reading to set."));
        return false;
    }
    // The focus has to move first, because SetCurrentPoint takes its row from the host. If the set
    // is then declined or refused, the focus stays on the new row.
    m_host.FocusPlace(*next);
    return SetCurrentPoint();
}

bool SheetControllerPart::RunLeakTest()
{
    if (RefusedToController()) {
        return false;
    }
    // The session picks the leak row, starting from the current one, so the technician need not
    // stand on it. The focus and m_lastSetRow are left alone, and Set Next Point goes on from
    // where it was.
    const std::optional<sheets::ReadingKey> key = m_session.LeakRow(m_host.CurrentRow());
    const std::optional<RowPressures> pressures =
        key ? sheets::ShownPressuresToSet(m_session.Graded(), *key) : std::optional<RowPressures>();
    if (!pressures) {
        m_dialogs.ShowError(QStringLiteral("The sheet has no leak test to run."));
        return false;
    }
    // The measurement ends in two readings, so the row's second slot must be open to one. Asked
    // before the test starts, as the result could not be stored after the minutes of waiting.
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
    // The static pressure alone is passed on; the total pressure a row may carry plays no part in
    // the leak test.
    if (!m_controller->RunLeak(*key, pressures->staticPressure, ControllerUnit(),
                               m_session.LeakMinutes(*key))) {
        return false;
    }
    ShowState(QStringLiteral("leak test at ") + SlotName({*key, 1}, m_session.Graded()));
    return true;
}

// Starts the ramp and returns. Measurements then come through ShowRamp, and RampEnded closes the
// job, whether by the warning, a stop before it began, or the ceiling.
bool SheetControllerPart::RampAirspeed()
{
    if (RefusedToController()) {
        return false;
    }
    const std::optional<sheets::ReadingKey> key = m_host.CurrentRow();
    const std::optional<sheets::RampPlan> plan =
        key ? m_session.RampAt(*key) : std::optional<sheets::RampPlan>();
    if (!plan) {
        m_dialogs.ShowError(QStringLiteral("Only an overspeed warning row's airspeed is ramped."));
        return false;
    }
    if (!MayReplaceReading(*key, QStringLiteral(" has a reading. Ramp the row again? The warning "
                                                "heard then replaces it."))) {
        return false;
    }
    if (!m_controller->RampAirspeed(*key, *plan, m_choice.rampKnotsPerMinute, ControllerUnit())) {
        return false;
    }
    m_lastSetRow = *key;
    // Kept because the RampMeasured signal carries the airspeed alone, while ShowRamp and
    // RampEnded also name the ceiling.
    m_rampCeiling = plan->ceilingKnots;
    // Stands in the panel until the first measurement of the ramp replaces it in ShowRamp.
    ShowMove(QStringLiteral("Going to ") + KnotsText(plan->startKnots));
    ShowState(QStringLiteral("ramping ") + SlotName({*key, 1}, m_session.Graded()) +
              QStringLiteral(" from ") + KnotsText(plan->startKnots) + QStringLiteral(" at ") +
              QString::number(m_choice.rampKnotsPerMinute) +
              QStringLiteral(" kt/min; Warning Heard (F9) when the warning sounds"));
    return true;
}

// Passes the moment on and writes nothing here. The airspeed and pressures that belong to it come
// back in RampEnded, which stores them.
void SheetControllerPart::WarningHeard()
{
    m_controller->HearWarning();
}

// Starts the hold and returns. The rate is stored by ShowRate while the hold is still running, not
// at its end as with a ramp.
bool SheetControllerPart::HoldRate()
{
    if (RefusedToController()) {
        return false;
    }
    const std::optional<sheets::ReadingKey> key = m_host.CurrentRow();
    const std::optional<sheets::RateHoldPlan> plan =
        key ? m_session.RateHoldAt(*key) : std::optional<sheets::RateHoldPlan>();
    if (!plan) {
        m_dialogs.ShowError(QStringLiteral("Only a vertical speed row's rate is held."));
        return false;
    }
    if (!MayReplaceReading(*key, QStringLiteral(" has a reading. Hold the rate again? The rate "
                                                "measured then replaces the one kept."))) {
        return false;
    }
    if (!m_controller->HoldRate(*key, *plan, ControllerUnit(), m_choice.rateSettlingSeconds)) {
        return false;
    }
    m_lastSetRow = *key;
    // Cleared for the new hold, otherwise ShowRate would take the rate of the hold before for this
    // one's and store nothing.
    m_rateKept = false;
    ShowMove(QStringLiteral("Going to the start of the hold"));
    // The sign goes into the word and the number is shown without it: -1500 reads "descent at 1500
    // ft/min".
    ShowState((plan->feetPerMinute > 0.0 ? QStringLiteral("climb") : QStringLiteral("descent")) +
              QStringLiteral(" at ") + QString::number(std::fabs(plan->feetPerMinute)) +
              QStringLiteral(" ft/min through ") + QString::number(plan->altitudeFeet) +
              QStringLiteral(" ft: going to its start"));
    return true;
}

// No check for a signed sheet and no question about readings, since nothing is recorded. True
// means that the way down has begun; the Vented signal reports its end.
bool SheetControllerPart::VentController()
{
    if (!m_controller->Vent(ControllerUnit())) {
        return false;
    }
    ShowState(QStringLiteral("going to ground: both sides down together, then vented"));
    return true;
}

// Changes no state here. What was stopped is reported by the signal that follows, with different
// words for a ramp not yet begun, a rate hold and the other jobs.
void SheetControllerPart::StopController()
{
    m_controller->Stop();
}

void SheetControllerPart::DisconnectController()
{
    // Disconnect comes before ShowState, which asks the controller whether it is connected to
    // choose the label and the enabled commands.
    const QStringList said = m_controller->Disconnect();
    ShowState(QStringLiteral("not connected"));
    if (!said.isEmpty()) {
        m_dialogs.ShowInformation(QStringLiteral("The controller is disconnected. ") +
                                  said.join(QLatin1Char(' ')));
    }
}

// Progress for the status bar alone; nothing is stored from it. The pressures kept for the row are
// those that RowHeld brings.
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
    // After a ramp or a rate hold the pair is reported with the words that job left, and the
    // function ends here, so the out-of-limits warning below is not reached.
    if (!m_heldAfterMove.isEmpty()) {
        ShowState(m_heldAfterMove + pair + (inLimits ? QStringLiteral(", in limits") : QString()));
        return;
    }
    ShowState(QStringLiteral("held, read the instrument: ") + pair +
              (inLimits ? QStringLiteral(", in limits") : QStringLiteral(", NOT IN LIMITS")));
    // The flag gives one dialog for each excursion. Out, out, in, out warns at the first and the
    // fourth report, because the return into limits clears it.
    if (!inLimits && !m_heldOutOfLimitsSaid) {
        // Set before the dialog opens, so a further report that arrives while it is up finds the
        // warning already given.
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
    // A freshly held row starts with its own warning and its own words. If the text of an earlier
    // ramp stayed, ShowHolding would go on naming that ramp and skip the limits check for this
    // row.
    m_heldOutOfLimitsSaid = false;
    m_heldAfterMove.clear();
    // Setting a point takes time, and the sheet can be edited meanwhile. The controller goes on
    // holding the pressure either way; it is the record that is dropped.
    if (!m_session.TakesFromController(key)) {
        ShowState(QStringLiteral("held, but the row is no longer on the sheet"));
        return;
    }
    try {
        // The session may refuse the values by throwing InputError. That ends in the status bar,
        // and the host is not told of a change, because there is none to show.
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
        // The held pressure and the start and end readings go in with one call, and the host is
        // told after it succeeds. A refusal is reported as in RowHeld.
        m_session.PutLeakMeasured(key, held, start, end);
    } catch (const sheets::InputError& e) {
        ShowState(QStringLiteral("measured, but not kept: ") + Text(e.what()));
        return;
    }
    ShowState(QStringLiteral("leak measured; both sides held where they stand"));
    m_host.ShowControllerChange();
}

void SheetControllerPart::ShowRamp(double casKnots)
{
    ShowMove(KnotsText(casKnots));
    // The ceiling is left out of the text when none is stored.
    ShowState(
        QStringLiteral("ramping: ") + KnotsText(casKnots) +
        (m_rampCeiling ? QStringLiteral(", never past ") + KnotsText(*m_rampCeiling) : QString()));
}

// Sorts the end of a ramp into three cases, tested in this order: it never got under way, it
// reached the ceiling, or the warning gave an airspeed to keep. The first two return early and
// leave the sheet unchanged.
void SheetControllerPart::RampEnded(const sheets::ReadingKey& key, const RampResult& result)
{
    m_heldOutOfLimitsSaid = false;
    // Without a measured total pressure the static one stands in for it, so the pair shows both
    // sides equal, which is the picture of no airspeed.
    const QString pair = Text(controller::PairText(
        {result.measured.staticPressure,
         result.measured.totalPressure.value_or(result.measured.staticPressure)},
        ControllerUnit()));
    // The text is made before the ceiling is cleared on the next line. If none is stored, the
    // measured airspeed takes its place.
    const QString ceiling = KnotsText(m_rampCeiling.value_or(result.casKnots));
    m_rampCeiling.reset();
    if (!result.started) {
        ShowMove(QString());
        ShowState((result.heard ? QStringLiteral("the warning was heard before the ramp began, "
                                                 "below its start: nothing is kept; ")
                                : QStringLiteral("stopped before the ramp began; ")) +
                  QStringLiteral("both sides held where they stand, control on: ") + pair);
        return;
    }
    if (result.atCeiling) {
        // Set before the warning dialog below, so that held reports arriving from now on already
        // carry these words.
        m_heldAfterMove = QStringLiteral("no warning up to the ramp's ceiling; held there: ");
        const QString said = QStringLiteral("The ramp reached its ceiling of ") + ceiling +
                             QStringLiteral(", the warning limit and ") +
                             QString::number(sheets::RampCeilingAboveLimitKnots) +
                             QStringLiteral(" kt, without the warning heard. It stopped there "
                                            "and both sides are held: ") +
                             pair + QStringLiteral(". Nothing is kept for the row.");
        ShowMove(QStringLiteral("No warning up to ") + ceiling + QStringLiteral(": held there"));
        ShowState(QStringLiteral("no warning up to the ramp's ceiling of ") + ceiling +
                  QStringLiteral("; stopped and held there: ") + pair);
        m_dialogs.ShowWarning(QStringLiteral("The pressure controller: ") + said);
        return;
    }
    const QString reading = Text(sheets::WarningReadingText(result.casKnots));
    // Set before the checks that can end the function: the sides are held whether or not the
    // reading is stored, and ShowHolding should say how they came there.
    m_heldAfterMove = QStringLiteral("warning heard at ") + reading + QStringLiteral(" kt; held: ");
    if (!m_session.TakesFromController(key)) {
        ShowState(QStringLiteral("warning heard and held, but the row is no longer on the sheet"));
        return;
    }
    try {
        // The session gets the airspeed as measured, along with the pressures and the ramp's rate;
        // the text in reading is for display.
        m_session.PutWarningHeard(key, result.casKnots,
                                  {result.measured.staticPressure, result.measured.totalPressure},
                                  result.knotsPerMinute);
    } catch (const sheets::InputError& e) {
        ShowState(QStringLiteral("warning heard and held, but not kept: ") + Text(e.what()));
        return;
    }
    ShowMove(QStringLiteral("Warning heard at ") + reading + QStringLiteral(" kt"));
    ShowState(QStringLiteral("warning heard at ") + reading +
              QStringLiteral(" kt, kept as the reading; held: ") + pair);
    m_host.ShowControllerChange();
}

// Runs for each measurement of a hold. The display follows them all, while the sheet takes a
// single one: with settling 900, held 990 and held 1005, the 990 is stored and the 1005 is shown.
void SheetControllerPart::ShowRate(const sheets::ReadingKey& key, double feetPerMinute,
                                   double altitudeFeet, bool held)
{
    const QString measured = RateText(feetPerMinute, altitudeFeet);
    ShowMove((held ? QStringLiteral("Rate Held: ") : QStringLiteral("Settling: ")) + measured);
    ShowState((held ? QStringLiteral("rate held, read the instrument: ")
                    : QStringLiteral("rate settling: ")) +
              measured);
    if (!held || m_rateKept) {
        return;
    }
    // Kept once, as it was when it first counted as held: the row's reading is taken at it.
    m_rateKept = true;
    if (!m_session.RateHoldAt(key)) {
        ShowState(QStringLiteral("rate held, but the row is no longer on the sheet"));
        return;
    }
    try {
        m_session.RecordAppliedRate(key, feetPerMinute);
    } catch (const sheets::InputError& e) {
        ShowState(QStringLiteral("rate held, but not kept: ") + Text(e.what()));
        return;
    }
    m_host.ShowControllerChange();
}

// The key goes unused because nothing is stored at the end: if the rate was held, ShowRate has
// dealt with it by now.
void SheetControllerPart::RateHoldEnded(const sheets::ReadingKey&, const RateResult& result)
{
    m_heldOutOfLimitsSaid = false;
    const QString pair = Text(controller::PairText(
        {result.measured.staticPressure,
         result.measured.totalPressure.value_or(result.measured.staticPressure)},
        ControllerUnit()));
    // Slipped into both messages below, and empty when the rate was held, so one sentence serves
    // either case.
    const QString notHeld =
        result.wasHeld ? QString() : QStringLiteral(" before the rate was held; nothing is kept");
    if (result.bandEnded) {
        m_heldAfterMove = QStringLiteral("rate hold at the end of its band; held there: ");
        // Adds the ending to the last measurement in the panel, as in "Rate Held: 1000 ft/min at
        // 5200 ft" followed by the reason, so the technician can still read the figure after the
        // move.
        ShowMove(m_moveState->text() + QStringLiteral(" \u2014 at the end of the band"));
        ShowState(QStringLiteral("the rate hold reached the end of its band") + notHeld +
                  QStringLiteral("; both sides held there: ") + pair);
        return;
    }
    ShowMove(m_moveState->text() + QStringLiteral(" \u2014 stopped"));
    ShowState(QStringLiteral("rate hold stopped") + notHeld +
              QStringLiteral("; both sides held where they stand, control on: ") + pair);
}

void SheetControllerPart::Failed(const QString& message, bool lost)
{
    // Comes before the dialog, so the label and the enabled commands already match the failure
    // while the message is open.
    ShowState(lost ? QStringLiteral("link lost") : QStringLiteral("fault"));
    m_dialogs.ShowError(QStringLiteral("The pressure controller: ") + message);
}

} // namespace ui
