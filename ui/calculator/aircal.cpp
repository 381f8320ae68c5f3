/*
 * Runs the calculator window: user events become moves of a core::Session, and the session's texts
 * come back into the boxes. An event filter turns the child controls' focus, key and mouse events
 * into handler calls. The handlers that leave a box, step a value or change a unit keep one order:
 * HandOverTypedTexts, the session's move, ShowSessionTexts. m_currentParam ties the increment box
 * to the parameter last focused or pressed, and m_spinning with the tick count ties the step
 * buttons to the timer. Load must succeed before the window is used.
 */
#include "ui/calculator/aircal.h"

#include "core/ranges.h"
#include "core/session.h"
#include "core/units.h"
#include "core/version.h"
#include "ui/calculator/accessibility.h"
#include "ui/calculator/aircal_parts.h"
#include "ui/calculator/delta_calc.h"
#include "ui/calculator/looks.h"
#include "ui/calculator/pictures.h"
#include "ui/calculator/startup_checks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstddef>

namespace ui {

using aircal_parts::At;
using aircal_parts::Text;

namespace {

// Return and the keypad's Enter both reach the key handlers as this one code.
constexpr int EnterKey = 13;
constexpr int SpinIntervalMs = 100;

// Indexed by the box being left: Pstat, Pdin and Ptot form a ring, Altitude and Airspeed
// alternate, and MachNo leads to Altitude, while no entry leads to MachNo.
constexpr std::array<int, core::ParamCount> EnterRoute = {
    core::Pdin, core::Ptot, core::Pstat, core::Airspeed, core::Altitude, core::Altitude};

const std::array<QString, core::ParamCount> IncrementTips = {
    QStringLiteral("Pressure Increment"),  QStringLiteral("Pressure Increment"),
    QStringLiteral("Pressure Increment"),  QStringLiteral("Altitude Increment"),
    QStringLiteral("Air Speed Increment"), QStringLiteral("Mach No Increment"),
};

// The quantity each unit label names, in words.
const std::array<QString, core::CategoryCount> CategoryWords = {
    QStringLiteral("Pressure"),
    QStringLiteral("Altitude"),
    QStringLiteral("Airspeed"),
};

const std::array<QString, core::CategoryCount> LabunitTips = {
    QStringLiteral("Changing Pressure Unit"),
    QStringLiteral("Changing Altitude Unit"),
    QStringLiteral("Changing Air Speed Unit"),
};

} // namespace

// CustomizeWindowHint leaves just the hints listed, so there is no maximize button. The session is
// held by reference and must outlive the window.
AirCal::AirCal(core::Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_session(session)
{
    BuildControls();
}

AirCal::~AirCal() = default;

bool AirCal::Load(StartupEnvironment& environment)
{
    if (environment.OtherInstanceRunning()) {
        const QString name = environment.ExecutableName();
        environment.ShowMessage(QStringLiteral("Program ") + name +
                                    QStringLiteral(" already executing"),
                                name, MessageIcon::None);
        return false;
    }
    if (!m_session.CheckSeparators(environment.DecimalSymbol().toStdString(),
                                   environment.ThousandsSymbol().toStdString())) {
        environment.ShowMessage(Text(core::SeparatorMessage), QString(), MessageIcon::Error);
        return false;
    }

    // Registered before StartUp because start-up names the units through this callback; set later,
    // the labels would stay empty until the next refresh.
    m_session.SetLabelRefresh([this] { RefreshUnitLabels(); });
    m_session.StartUp();
    ShowSessionTexts();

    ShowMachFace(core::MachModeFace(m_session.State().MachMode));
    m_incrementTips = IncrementTips;
    m_incr->setToolTip(At(m_incrementTips, core::Altitude));
    for (core::UnitCategory c : core::AllCategories) {
        At(m_labunit, c)->setToolTip(At(LabunitTips, c));
    }

    // The focus that showing the window gives Parm(3); its GotFocus runs here already, so incr
    // belongs to Altitude even while the window waits to be activated.
    QLineEdit* first = At(m_parm, core::Altitude);
    first->setFocus(Qt::OtherFocusReason);
    // Recorded by hand so that the FocusIn event that comes with activation finds the box already
    // current and does not run ParmGotFocus a second time.
    m_focusedBox = first;
    ParmGotFocus(core::Altitude);
    return true;
}

void AirCal::RefreshUnitLabels()
{
    for (core::UnitCategory c : core::AllCategories) {
        QLabel* label = At(m_labunit, c);
        label->setText(Text(core::SelectedUnitName(m_session.State(), c)));
        label->adjustSize();
    }
    DescribeUnitControls();
    if (m_delta && m_session.Delta().IsShown()) {
        m_delta->RefreshUnitLabels();
    }
    repaint();
}

// Finds the control by comparing pointers and passes its index on; returning true keeps the event
// from the control itself. QLabel has no click signal, so a click on a unit label is recognised
// here, on a left release inside it.
bool AirCal::eventFilter(QObject* watched, QEvent* event)
{
    for (core::ParamIndex i : core::AllParams) {
        if (watched == At(m_parm, i)) {
            return FilterBoxEvent(At(m_parm, i), i, event);
        }
        if (watched == At(m_spinUp, i)) {
            return FilterStepButtonEvent(At(m_spinUp, i), i, true, event);
        }
        if (watched == At(m_spinDwn, i)) {
            return FilterStepButtonEvent(At(m_spinDwn, i), i, false, event);
        }
    }
    if (watched == m_incr) {
        return FilterBoxEvent(m_incr, std::nullopt, event);
    }
    for (core::UnitCategory c : core::AllCategories) {
        QLabel* label = At(m_labunit, c);
        if (watched != label) {
            continue;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                label->rect().contains(mouse->position().toPoint())) {
                labunitClick(c);
            }
            return true;
        }
        return event->type() == QEvent::MouseButtonPress ||
               event->type() == QEvent::MouseButtonDblClick;
    }
    return QWidget::eventFilter(watched, event);
}

// index is the ParamIndex of a Parm box, none for incr.
bool AirCal::FilterBoxEvent(QLineEdit* box, std::optional<core::ParamIndex> index, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back from another program finds box equal to m_focusedBox, because FocusOut left
        // it set, so the handling does not run again.
        if (box != m_focusedBox && reason != Qt::PopupFocusReason) {
            m_focusedBox = box;
            // Qt gives the focus before it delivers the mouse press, so marking the box here lets
            // the mouse cases below swallow that press.
            m_clickFocusedBox = reason == Qt::MouseFocusReason ? box : nullptr;
            if (index) {
                ParmGotFocus(*index);
            } else {
                incrGotFocus();
            }
        }
        return false;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The same focus reason with a window of this program active, such as the delta window,
        // counts as leaving the box and recomputes.
        const bool toOtherProgram =
            reason == Qt::ActiveWindowFocusReason && QApplication::activeWindow() == nullptr;
        if (box == m_focusedBox && reason != Qt::PopupFocusReason && !toOtherProgram) {
            m_focusedBox = nullptr;
            m_clickFocusedBox = nullptr;
            if (index) {
                ParmLostFocus(*index);
            } else {
                incrLostFocus();
            }
        }
        return false;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (index) {
                ParmKeyPress(*index, EnterKey);
            } else {
                incrKeyPress(EnterKey);
            }
        }
        return false; // every key, Enter included, goes on to the box
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // Only the click that gave the focus is swallowed, up to its release; a second click
        // reaches the box and places the cursor as usual.
        return box == m_clickFocusedBox;
    case QEvent::MouseButtonRelease:
        if (box == m_clickFocusedBox) {
            m_clickFocusedBox = nullptr;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Any mouse button holds a step button, so the window takes presses and releases before
// QPushButton, which knows only the left one.
bool AirCal::FilterStepButtonEvent(QPushButton* button, core::ParamIndex index, bool up,
                                   QEvent* event)
{
    switch (event->type()) {
    // A double-click counts as a press, so the second of two quick clicks steps too. QPushButton
    // never sees the event, so setDown has to draw the pressed look.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        button->setDown(true);
        if (up) {
            SSpinUpMouseDown(index);
        } else {
            SSpinDwnMouseDown(index);
        }
        return true;
    case QEvent::MouseButtonRelease:
        button->setDown(false);
        if (up) {
            SSpinUpMouseUp(index);
        } else {
            SSpinDwnMouseUp(index);
        }
        return true;
    default:
        return false;
    }
}

void AirCal::ParmGotFocus(core::ParamIndex index)
{
    At(m_parm, index)->selectAll();
    m_incr->setText(Text(core::IncrementText(m_session.State(), index)));
    m_incr->setToolTip(At(m_incrementTips, index));
    m_currentParam = index;
    DescribeIncrementBox();
}

// Enter calculates nothing itself: moving the focus makes this box lose it, and ParmLostFocus then
// recomputes.
void AirCal::ParmKeyPress(core::ParamIndex index, int keyAscii)
{
    if (keyAscii == EnterKey) {
        At(m_parm, At(EnterRoute, index))->setFocus(Qt::OtherFocusReason);
    }
}

// The typed texts go in first, because Leave works from the session's copy and not from the boxes.
void AirCal::ParmLostFocus(core::ParamIndex index)
{
    HandOverTypedTexts();
    m_session.Leave(index);
    ShowSessionTexts();
}

void AirCal::incrGotFocus()
{
    m_incr->selectAll();
}

void AirCal::incrKeyPress(int keyAscii)
{
    if (keyAscii == EnterKey) {
        At(m_parm, m_currentParam)->setFocus(Qt::OtherFocusReason);
    }
}

// Qt sends FocusOut before the next box's FocusIn, so m_currentParam still names the parameter
// whose increment was shown. The box then shows the session's answer, not the typed text.
void AirCal::incrLostFocus()
{
    m_incr->setText(Text(m_session.TypeIncrement(m_currentParam, m_incr->text().toStdString())));
}

void AirCal::SSpinUpMouseDown(core::ParamIndex index)
{
    StartStepping(index, true);
}

void AirCal::SSpinDwnMouseDown(core::ParamIndex index)
{
    StartStepping(index, false);
}

// Apart from the one step of a quick click, the release only clears m_spinning and the limit
// cursor; the timer's next tick sees the flag and stops the timer.
void AirCal::SSpinUpMouseUp(core::ParamIndex index)
{
    StepIfNotYetStepped(index, true);
    At(m_spinUp, index)->unsetCursor();
    m_spinning = false;
}

void AirCal::SSpinDwnMouseUp(core::ParamIndex index)
{
    StepIfNotYetStepped(index, false);
    At(m_spinDwn, index)->unsetCursor();
    m_spinning = false;
}

// A quick click ends before the first tick; it steps once all the same, so that whether a click
// works does not depend on how long the finger stays down.
void AirCal::StepIfNotYetStepped(core::ParamIndex index, bool up)
{
    // From an idle timer, a release after 60 ms finds no tick and steps once here; after 250 ms
    // two ticks have already stepped and nothing is added. m_spinning is also false once a limit
    // has ended the stepping.
    if (!m_spinning || m_ticksSincePress > 0) {
        return;
    }
    HandOverTypedTexts();
    m_session.StepTick(index, up);
    ShowSessionTexts();
}

void AirCal::StartStepping(core::ParamIndex index, bool up)
{
    // The press itself changes no value: it records what to step, and the first tick or the
    // release does the stepping.
    m_pressedParam = index;
    m_pressedUp = up;
    // A press while the timer still runs keeps its period.
    if (!m_spinTimer->isActive()) {
        m_spinTimer->start(SpinIntervalMs);
    }
    m_spinning = true;
    m_ticksSincePress = 0;
    // The increment of the pressed parameter; incr's tool tip stays that of the last focus.
    m_incr->setText(Text(core::IncrementText(m_session.State(), index)));
    m_currentParam = index;
    DescribeIncrementBox();
}

void AirCal::SpinTimerTimer()
{
    if (!m_pressedParam) { // no press yet: a tick called by hand
        m_spinTimer->stop();
        return;
    }
    const core::ParamIndex index = *m_pressedParam;
    const bool up = m_pressedUp;
    HandOverTypedTexts();
    if (m_spinning) {
        ++m_ticksSincePress;
        // A true result means a limit is reached: the cursor shows it and m_spinning goes false,
        // so the next tick stops the timer even while the button is still held.
        if (m_session.StepTick(index, up)) {
            (up ? At(m_spinUp, index) : At(m_spinDwn, index))->setCursor(Qt::ForbiddenCursor);
            m_spinning = false;
        }
        ShowSessionTexts();
        return;
    }
    m_spinTimer->stop();
    // The parameter of the last press, not of the last step: a click too short to step must
    // not rewrite the boxes of a parameter stepped long before.
    m_session.StopStepping(index);
    ShowSessionTexts();
}

// Clicking a label does not take the focus, so a value still being typed has not passed through
// ParmLostFocus; it must be handed over here before the unit changes.
void AirCal::labunitClick(core::UnitCategory category)
{
    HandOverTypedTexts();
    m_session.ClickUnit(category);
    ShowSessionTexts();
}

void AirCal::Command1Click()
{
    ShowMachFace(m_session.SwitchMachMode());
}

void AirCal::Command2Click()
{
    // The delta window is a window of its own that deletes itself when closed; one the user has
    // closed may still await its deletion, and the click then builds a new one.
    if (!m_delta || !m_delta->isVisible()) {
        m_delta = new DeltaCalc(m_session, this);
    }
    // Handed over before Open, so that the session already knows a value typed into a box not yet
    // left.
    HandOverTypedTexts();
    m_delta->Open();
}

// DescribeMachSwitch reads the mode from the session, so the session must have switched before
// this is called.
void AirCal::ShowMachFace(const core::MachFace& face)
{
    m_command1->setText(Text(face.caption));
    m_command1->setToolTip(Text(face.toolTip));
    DescribeMachSwitch();
}

void AirCal::DescribeUnitControls()
{
    const core::CalcState& state = m_session.State();
    for (core::ParamIndex i : core::AllParams) {
        DescribeQuantity(At(m_parm, i), SpokenParameter(i), core::SelectedUnitName(state, i),
                         QStringLiteral("type a value and press Enter"));
    }
    for (core::UnitCategory c : core::AllCategories) {
        DescribeUnitLabel(At(m_labunit, c), At(CategoryWords, c), core::SelectedUnitName(state, c),
                          QStringLiteral("Click to select the next ") +
                              At(CategoryWords, c).toLower() + QStringLiteral(" unit"));
    }
    DescribeIncrementBox();
}

// Must run after each change of m_currentParam or of the selected units, or a screen reader would
// name the wrong parameter or unit.
void AirCal::DescribeIncrementBox()
{
    DescribeQuantity(m_incr, SpokenParameter(m_currentParam) + QStringLiteral(" increment"),
                     core::SelectedUnitName(m_session.State(), m_currentParam),
                     QStringLiteral("the step of its step buttons; type a value and press Enter"));
}

// The caption reads "MA=>KN" or "MA=>FT"; aloud it says what an edited Mach number changes.
void AirCal::DescribeMachSwitch()
{
    DescribeControl(m_command1,
                    m_session.State().MachMode
                        ? QStringLiteral("Mach mode: Mach number changes airspeed")
                        : QStringLiteral("Mach mode: Mach number changes altitude"),
                    QStringLiteral("Click to switch what an edited Mach number changes"));
}

void AirCal::HandOverTypedTexts()
{
    for (core::ParamIndex i : core::AllParams) {
        const std::string typed = At(m_parm, i)->text().toStdString();
        // ShowSessionTexts leaves box and session equal, so a difference here means the user
        // typed; passing on equal texts would report edits nobody made.
        if (typed != m_session.Text(i)) {
            m_session.Edit(i, typed);
        }
    }
    if (m_delta) {
        m_delta->HandOverTypedTexts();
    }
}

void AirCal::ShowSessionTexts()
{
    for (core::ParamIndex i : core::AllParams) {
        const QString shown = Text(m_session.Text(i));
        // Rewriting an unchanged text would drop the focused box's selection.
        if (At(m_parm, i)->text() != shown) {
            At(m_parm, i)->setText(shown);
        }
    }
    if (m_delta) {
        m_delta->ShowPanel();
    }
}

void AirCal::closeEvent(QCloseEvent* event)
{
    // Closing, whatever asks for it, ends the program at once, the delta window with it; there
    // is nothing to save and nothing more to run.
    event->accept();
    m_spinTimer->stop();
    if (m_delta) {
        m_delta->close();
    }
    QCoreApplication::exit(0);
}

void AirCal::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_logo);
}

void AirCal::showEvent(QShowEvent* event)
{
    // Centres the window once, on the first show the program asks for; spontaneous shows, such as
    // a restore after minimizing, leave it where the user put it.
    if (!m_shownBefore && !event->spontaneous()) {
        m_shownBefore = true;
        if (const QScreen* shownOn = screen()) {
            const QRect area = shownOn->availableGeometry();
            // For an available area of 1920 by 1040 at the origin and a window of 642 by 235, the
            // centres are (959, 519) and (320, 117), so the window moves to (639, 402).
            move(area.center() - rect().center());
        }
    }
    QWidget::showEvent(event);
}

} // namespace ui
