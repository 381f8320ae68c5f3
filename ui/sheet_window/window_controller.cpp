// The test-sheet window's Controller menu: a pressure controller sets each row's pressures,
// the pressures it held are kept with the row, and the leak tests are measured by it. What the
// technician types is never touched by it, but for a leak row's two readings, and those only
// after asking.
#include "controller/envelope.h"
#include "controller/safety.h"
#include "core/number_text.h"
#include "core/units.h"
#include "sheets/calculator_figures.h"
#include "sheets/published_tables.h"
#include "sheets/set_points.h"
#include "ui/sheet_files/text.h"
#include "ui/sheet_window/dialogs.h"
#include "ui/sheet_window/tables.h"
#include "ui/sheet_window/window.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Above the sheet's highest airspeed, the maximum the Connect dialog offers: the in-limits band
// and an overshoot of a test point, no more.
constexpr double AirspeedMarginKnots = 25.0;

bool IsLeakTest(sheets::Test test)
{
    return test == sheets::Test::Leak || test == sheets::Test::CaseLeak;
}

// Four decimals whatever the unit, so 29.92126 reads 29.9213. The unit's name is not part of the
// text; callers append it themselves.
QString PressureText(double pressure)
{
    return QString::number(pressure, 'f', 4);
}

} // namespace

// Builds the menu, the state label in the status bar and the wiring from SheetController's
// signals. It must have run before anything calls ShowControllerState or UpdateControllerActions,
// since both use the pointers set here without checking them. The commands only start work; how it
// ended comes back later through the signals connected below.
void SheetWindow::MakeControllerMenu()
{
    m_controller = new SheetController(this);
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Controller"));
    m_connectAction =
        menu->addAction(QStringLiteral("&Connect..."), this, &SheetWindow::ConnectChosen);
    menu->addSeparator();
    m_setAction = menu->addAction(QStringLiteral("&Set Point"), QKeySequence(Qt::Key_F5), this,
                                  &SheetWindow::SetCurrentPoint);
    m_nextAction = menu->addAction(QStringLiteral("Set &Next Point"), QKeySequence(Qt::Key_F6),
                                   this, &SheetWindow::SetNextPoint);
    m_leakAction =
        menu->addAction(QStringLiteral("Run &Leak Test"), this, &SheetWindow::RunLeakTest);
    m_stopAction = menu->addAction(QStringLiteral("S&top"), QKeySequence(Qt::Key_F8), this,
                                   &SheetWindow::StopController);
    m_ventAction =
        menu->addAction(QStringLiteral("Go to &Ground"), this, &SheetWindow::VentController);
    menu->addSeparator();
    m_disconnectAction =
        menu->addAction(QStringLiteral("&Disconnect"), this, &SheetWindow::DisconnectController);
    m_controllerState = new QLabel(this);
    m_controllerState->setObjectName(QStringLiteral("controllerState"));
    statusBar()->addPermanentWidget(m_controllerState);

    connect(m_controller, &SheetController::Connected, this, [this](const QString& identity) {
        // Stored first, because ShowControllerState puts this name in front of the state once the
        // controller is connected.
        m_controllerName = identity;
        ShowControllerState(QStringLiteral("connected"));
    });
    connect(m_controller, &SheetController::Measured, this, &SheetWindow::ShowMeasured);
    connect(m_controller, &SheetController::RowHeld, this, &SheetWindow::RowHeld);
    connect(m_controller, &SheetController::Holding, this, &SheetWindow::ShowHolding);
    connect(m_controller, &SheetController::LeakMeasured, this, &SheetWindow::LeakMeasured);
    connect(m_controller, &SheetController::Vented, this, [this] {
        ShowControllerState(QStringLiteral("at ground, vented to the room's pressure"));
    });
    connect(m_controller, &SheetController::Stopped, this, [this](const QString& held) {
        // An empty text means there was no pressure under control; otherwise it is appended to
        // tell what is still held.
        ShowControllerState(held.isEmpty()
                                ? QStringLiteral("stopped; nothing was under control to hold")
                                : QStringLiteral("stopped; both sides held where they stand, "
                                                 "control on: ") +
                                      held);
    });
    connect(m_controller, &SheetController::Failed, this, &SheetWindow::ControllerFailed);
    // No state has been shown yet, so the actions would otherwise all start enabled, those that
    // need a connection included.
    UpdateControllerActions();
}

// Derives every action's enabling from two facts, connected and busy. Connected and idle allows
// the row commands, venting and Disconnect; connected and busy leaves Stop and Disconnect; not
// connected but busy also leaves those two, so an attempt to connect can be given up; neither
// leaves Connect alone.
void SheetWindow::UpdateControllerActions()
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

// Each change of state goes through here, so the label and the menu are brought up to date
// together. Call it after the controller has taken or dropped a job: both the prefix and the
// actions are read from the controller at this moment.
void SheetWindow::ShowControllerState(const QString& state)
{
    m_controllerState->setText(m_controller->IsConnected()
                                   ? QStringLiteral("Controller ") + m_controllerName +
                                         QStringLiteral(": ") + state
                                   : QStringLiteral("Controller: ") + state);
    UpdateControllerActions();
}

void SheetWindow::ConnectChosen()
{
    // A copy, so that a maximum worked out for the dialog is not remembered when the technician
    // cancels.
    ControllerChoice last = m_controllerChoice;
    // Only a choice without a maximum takes one from the sheet; a maximum chosen before is offered
    // again as it was.
    if (!last.maxAirspeedKnots) {
        last.maxAirspeedKnots = MaxAirspeedFor();
    }
    const std::optional<ControllerChoice> choice = m_dialogs.AskControllerChoice(last);
    if (choice) {
        ConnectController(*choice);
    }
}

bool SheetWindow::ConnectController(const ControllerChoice& choice)
{
    // Kept before the attempt, so that the dialog offers the same choice again even when the
    // connection fails.
    m_controllerChoice = choice;
    if (!m_controller->Connect(choice, sheets::HighestAltitudeToSetFeet(m_session.Graded()))) {
        return false;
    }
    ShowControllerState(QStringLiteral("connecting to ") + choice.link);
    return true;
}

// The unit set in the sheet's setup, looked up by its option text. Jobs sent to the controller are
// given in it.
controller::PressureUnit SheetWindow::ControllerUnit() const
{
    const std::optional<controller::PressureUnit> unit = controller::PressureUnitByOption(
        sheets::RowOf(m_session.Document().setup.pressureUnit).option);
    // Every unit of the calculator's table is one the controller shows.
    assert(unit.has_value());
    return *unit;
}

double SheetWindow::MaxAirspeedFor() const
{
    // The sheet's highest airspeed and room for the in-limits band and an overshoot; a sheet
    // without airspeeds takes the driver's default.
    const double highest = sheets::HighestAirspeedToSetKnots(m_session.Graded());
    // A highest airspeed of 200 knots gives 225; one so high that the margin would pass
    // MostMaxAirspeedKnots gives that limit instead.
    return highest > 0.0 ? std::min(highest + AirspeedMarginKnots, controller::MostMaxAirspeedKnots)
                         : controller::DefaultMaxAirspeedKnots;
}

// An entry in the readings is not enough: at least one of its two values must be filled in. An
// entry with both empty counts as no reading, so SetNextPoint still stops at that row and
// SetCurrentPoint sets it without asking.
bool SheetWindow::HasReading(const sheets::ReadingKey& key) const
{
    const auto found = m_session.Document().readings.find(key);
    return found != m_session.Document().readings.end() &&
           (found->second.first.has_value() || found->second.second.has_value());
}

// Falls back to the table's first row when no row has the focus, so the commands work on a sheet
// nobody has clicked in yet. Empty only when the tables have no slots, which callers must check.
std::optional<sheets::ReadingKey> SheetWindow::CurrentRow() const
{
    std::optional<sheets::ReadingKey> key = m_tables->FocusedRow();
    if (!key && !m_tables->Slots().empty()) {
        key = m_tables->Slots().front().key;
    }
    return key;
}

// True means refused, and the technician has been told already, so callers just return false. Only
// commands whose result is written to the sheet ask this; venting, stopping and disconnecting stay
// possible on a signed sheet.
bool SheetWindow::RefusedToController()
{
    if (m_signedRecord) {
        m_dialogs.ShowError(QStringLiteral("The sheet is signed: the controller records nothing "
                                           "more in it."));
        return true;
    }
    return false;
}

// Starts setting the focused row. True means the controller took the job, not that the pressure is
// reached: that comes later in RowHeld, which keeps the measured pressures.
bool SheetWindow::SetCurrentPoint()
{
    if (RefusedToController()) {
        return false;
    }
    const std::optional<sheets::ReadingKey> key = CurrentRow();
    const std::optional<RowPressures> pressures =
        key ? sheets::ShownPressuresToSet(m_session.Graded(), *key) : std::optional<RowPressures>();
    // Also covers a sheet without rows: pressures can hold a value only when key does, so key may
    // be dereferenced from here on.
    if (!pressures) {
        m_dialogs.ShowError(QStringLiteral("This row has no pressure to set."));
        return false;
    }
    if (HasReading(*key) &&
        !m_dialogs.AskDropReadings(SlotName({*key, 1}, m_session.Graded()) +
                                   QStringLiteral(" has a reading, taken at the pressure kept "
                                                  "with it. Set the row again? The pressure the "
                                                  "controller then holds replaces it."))) {
        return false;
    }
    if (!m_controller->SetRow(*key, *pressures, ControllerUnit())) {
        return false;
    }
    // Remembered only once the controller has taken the job. A row it refused, or one the
    // technician declined to set again, is therefore not passed over by SetNextPoint.
    m_lastSetRow = *key;
    ShowControllerState(QStringLiteral("setting ") + SlotName({*key, 1}, m_session.Graded()));
    return true;
}

// Searches downwards from the focused row and does not wrap to the rows above. With rows A, B and
// C all unread and the focus on A, it sets A; called again with the focus still on A, it passes A
// as last set and goes to B. If entering A's reading has already moved the focus to B, B is set,
// since only A is the last set row.
bool SheetWindow::SetNextPoint()
{
    // The next row without a reading: the row with the focus itself unless it is the one last
    // set (after Enter the focus already stands on the next row to read).
    const std::optional<sheets::ReadingKey> key = CurrentRow();
    const std::vector<ReadingSlot>& slots = m_tables->Slots();
    // Without a current row nothing matches and this is the end already; the second search then
    // finds nothing and the error below is shown.
    auto next = std::find_if(slots.begin(), slots.end(),
                             [&](const ReadingSlot& slot) { return slot.key == key; });
    next = std::find_if(next, slots.end(), [&](const ReadingSlot& slot) {
        // Compared by row, not by slot, so a row with two readings is passed over as a whole.
        return !(slot.key == key && m_lastSetRow == key) &&
               sheets::ShownPressuresToSet(m_session.Graded(), slot.key).has_value() &&
               !HasReading(slot.key);
    });
    if (next == slots.end()) {
        m_dialogs.ShowError(
            QStringLiteral("No row after this one is left without a reading to set."));
        return false;
    }
    // SetCurrentPoint works on the row with the focus, so the focus has to move first. It stays
    // there even if the setting is then refused.
    m_tables->FocusSlot(*next);
    return SetCurrentPoint();
}

// Takes the focused row when it is a leak test, otherwise the first leak row in the tables. The
// start is checked here; the measurement arrives later in LeakMeasured, which fills in both
// readings.
bool SheetWindow::RunLeakTest()
{
    if (RefusedToController()) {
        return false;
    }
    std::optional<sheets::ReadingKey> key = CurrentRow();
    if (!key || !IsLeakTest(key->test)) {
        // The sheet's leak row, wherever the focus is.
        key.reset();
        for (const ReadingSlot& slot : m_tables->Slots()) {
            if (IsLeakTest(slot.key.test)) {
                key = slot.key;
                break;
            }
        }
    }
    const std::optional<RowPressures> pressures =
        key ? sheets::ShownPressuresToSet(m_session.Graded(), *key) : std::optional<RowPressures>();
    if (!pressures) {
        m_dialogs.ShowError(QStringLiteral("The sheet has no leak test to run."));
        return false;
    }
    // No item for the second reading means there is nowhere to put the measured end. Checked
    // before the question below, so that nobody is asked to give up readings for a test that
    // cannot run.
    if (m_tables->ItemOf({*key, 2}) == nullptr) {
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
    // The leak test's duration is the sheet's own setting; a case leak runs for the fixed
    // CaseLeakMinutes.
    const double minutes = key->test == sheets::Test::Leak ? m_session.Document().leak.minutes
                                                           : sheets::CaseLeakMinutes;
    // Only the static pressure is passed on, as the leak is measured from that one pressure.
    if (!m_controller->RunLeak(*key, pressures->staticPressure, ControllerUnit(), minutes)) {
        return false;
    }
    ShowControllerState(QStringLiteral("leak test at ") + SlotName({*key, 1}, m_session.Graded()));
    return true;
}

bool SheetWindow::VentController()
{
    if (!m_controller->Vent(ControllerUnit())) {
        return false;
    }
    ShowControllerState(QStringLiteral("going to ground: both sides down together, then vented"));
    return true;
}

void SheetWindow::StopController()
{
    // Nothing is shown here: the Stopped signal brings what is held, and its handler sets the
    // state.
    m_controller->Stop();
}

void SheetWindow::DisconnectController()
{
    const QStringList said = m_controller->Disconnect();
    // Shown before the dialog, so that the label and the menu are already right while it is open.
    ShowControllerState(QStringLiteral("not connected"));
    if (!said.isEmpty()) {
        m_dialogs.ShowInformation(QStringLiteral("The controller is disconnected. ") +
                                  said.join(QLatin1Char(' ')));
    }
}

// Progress while a job runs, one side at a time. It changes only the status bar; nothing is
// written to the sheet.
void SheetWindow::ShowMeasured(bool pitot, double pressure, bool inLimits)
{
    ShowControllerState((pitot ? QStringLiteral("pitot ") : QStringLiteral("static ")) +
                        PressureText(pressure) + QLatin1Char(' ') +
                        Text(m_session.Graded().pressureUnitName) +
                        (inLimits ? QStringLiteral(", in limits") : QString()));
}

// Follows a row that is held after RowHeld, while the technician reads. The state is refreshed
// each time, but the warning comes once for each departure from the limits: in, out, out, in, out
// gives two warnings.
void SheetWindow::ShowHolding(double staticPressure, double pitotPressure, bool inLimits)
{
    if (m_controller->IsBusy()) {
        return; // the watch's last word, after the next job has begun
    }
    const controller::PressureUnit unit = ControllerUnit();
    const QString pair = Text(controller::PairText({staticPressure, pitotPressure}, unit));
    ShowControllerState(
        QStringLiteral("held, read the instrument: ") + pair +
        (inLimits ? QStringLiteral(", in limits") : QStringLiteral(", NOT IN LIMITS")));
    if (!inLimits && !m_heldOutOfLimitsSaid) {
        // Set before the dialog opens, so that a further report arriving while it is open does not
        // raise a second one.
        m_heldOutOfLimitsSaid = true; // once, not once a second
        m_dialogs.ShowWarning(QStringLiteral("The pressure controller: the held row is out of "
                                             "limits (") +
                              pair + QStringLiteral("). Wait, or set the row again."));
    } else if (inLimits) {
        m_heldOutOfLimitsSaid = false;
    }
}

void SheetWindow::RowHeld(const sheets::ReadingKey& key, const RowPressures& measured)
{
    // A newly held row starts afresh, so its first report out of limits is warned of even if the
    // row before it had been warned of.
    m_heldOutOfLimitsSaid = false;
    // The job takes time, and meanwhile the sheet may have been signed or rebuilt without this
    // row, so both are checked again when the result arrives.
    if (m_signedRecord || !sheets::ShownPressuresToSet(m_session.Graded(), key)) {
        ShowControllerState(QStringLiteral("held, but the row is no longer on the sheet"));
        return;
    }
    try {
        // The pressures measured are kept, not those asked for. If the session refuses them, the
        // row is still held, but the sheet is left as it is and the tables are not rebuilt.
        m_session.RecordApplied(key, {measured.staticPressure, measured.totalPressure});
    } catch (const sheets::InputError& e) {
        ShowControllerState(QStringLiteral("held, but not kept: ") + Text(e.what()));
        return;
    }
    ShowControllerState(QStringLiteral("held at ") + PressureText(measured.staticPressure) +
                        QLatin1Char(' ') + Text(m_session.Graded().pressureUnitName) +
                        QStringLiteral("; read the instrument"));
    ShowControllerChange();
}

// Stores the result of RunLeakTest: held is kept as the row's applied pressure, while start and
// end become its two readings. The technician agreed to replace earlier readings before the test
// began, so nothing is asked here.
void SheetWindow::LeakMeasured(const sheets::ReadingKey& key, double held, double start, double end)
{
    if (m_signedRecord || !sheets::ShownPressuresToSet(m_session.Graded(), key)) {
        ShowControllerState(QStringLiteral("measured, but the row is no longer on the sheet"));
        return;
    }
    try {
        // Comes before the readings are written, so that a refusal leaves them untouched. A leak
        // row has no second pressure to keep.
        m_session.RecordApplied(key, {held, std::nullopt});
    } catch (const sheets::InputError& e) {
        ShowControllerState(QStringLiteral("measured, but not kept: ") + Text(e.what()));
        return;
    }
    // Read as the instrument would show them: altitudes, to the foot.
    sheets::EnteredReading reading;
    // The row's existing entry is handed on as the starting point for the new readings; a row
    // without one starts from an empty entry.
    if (const auto found = Document().readings.find(key); found != Document().readings.end()) {
        reading = found->second;
    }
    m_session.PutMeasured(key, sheets::LeakReadingsOf(m_session.Graded(), start, end, reading));
    ShowControllerState(QStringLiteral("leak measured; both sides held where they stand"));
    ShowControllerChange();
}

// Redraws the sheet after the controller has changed the document, and puts the focus back where
// it was. The document already holds the change when this is called; only the showing of it can be
// put off.
void SheetWindow::ShowControllerChange()
{
    if (m_typing) {
        // The technician is typing: the tables are made anew once the editor closes, so that
        // nothing typed goes with them.
        m_controllerChangeWaiting = true;
        KeepUnsavedChange();
        return;
    }
    m_controllerChangeWaiting = false;
    // Asked before ShowSheet, because the tables are made anew there and the old focus goes with
    // them.
    std::optional<ReadingSlot> focused = m_tables->FocusedSlot();
    if (!focused) {
        // On a figure of the row: its first reading, which the technician types next.
        if (const std::optional<sheets::ReadingKey> row = m_tables->FocusedRow()) {
            focused = ReadingSlot{*row, 1};
        }
    }
    ShowSheet();
    if (focused) {
        // Marks the move as the window's own, so that putting the focus back is not taken for the
        // technician going to another row.
        m_placing = true;
        m_tables->FocusSlot(*focused);
        m_placing = false;
    }
    KeepUnsavedChange();
}

// The flag lost only chooses the wording of the state. The state is set before the dialog, so the
// commands already match the controller while the message is open.
void SheetWindow::ControllerFailed(const QString& message, bool lost)
{
    ShowControllerState(lost ? QStringLiteral("link lost") : QStringLiteral("fault"));
    m_dialogs.ShowError(QStringLiteral("The pressure controller: ") + message);
}

} // namespace ui
