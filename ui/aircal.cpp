/*
 * Builds the calculator's main window and connects it to a core::Session, which holds the values
 * while the boxes only show their texts. Work on the values follows one path: HandOverTypedTexts
 * passes typed texts to the session, the session acts, and ShowSessionTexts writes its texts back.
 * Events of the boxes, step buttons and unit labels arrive through eventFilter. Stepping runs on
 * one timer, shared by all step buttons, and on the fields that remember the last press. After
 * construction, Load must succeed before the window is used, since it starts the session.
 */
#include "ui/aircal.h"

#include "core/ranges.h"
#include "core/session.h"
#include "core/units.h"
#include "core/version.h"
#include "ui/accessibility.h"
#include "ui/delta_calc.h"
#include "ui/looks.h"
#include "ui/pictures.h"
#include "ui/startup_checks.h"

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

namespace {

// The code handed to the key handlers for Return and for the keypad's Enter alike.
constexpr int EnterKey = 13;
// A held button steps up to ten times a second, the first time about 100 ms after the press.
constexpr int SpinIntervalMs = 100;

// Saves a cast at each use of an int or enum index. There is no bounds check, so the index must
// lie within 0 to N - 1.
template <typename T, std::size_t N> T& At(std::array<T, N>& items, int index)
{
    return items[static_cast<std::size_t>(index)];
}

template <typename T, std::size_t N> const T& At(const std::array<T, N>& items, int index)
{
    return items[static_cast<std::size_t>(index)];
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// Where each parameter's step buttons and box stand: the lefts of SSpinUp, Parm and SSpinDwn,
// and their shared top, in twips.
struct ParmRow
{
    int upLeft;
    int boxLeft;
    int downLeft;
    int top;
};
// Indexed by parameter. The parts of a row stand 15 twips apart: for Pstat the up button runs from
// 2655 to 2940, the box from 2955 to 4455, and the down button starts at 4470. The widths 285 and
// 1500 are set in BuildParameterRows, so a change there has to be matched here.
constexpr std::array<ParmRow, core::ParamCount> ParmRows = {{
    {2655, 2955, 4470, 2190}, // Pstat
    {4860, 5160, 6675, 2190}, // Pdin
    {7065, 7365, 8880, 2190}, // Ptot
    {2655, 2955, 4470, 1215}, // Altitude
    {4860, 5160, 6675, 1215}, // Airspeed
    {7065, 7365, 8880, 1215}, // MachNo
}};

struct ParmCaption
{
    const char16_t* caption;
    int left;
    int top;
};
constexpr std::array<ParmCaption, core::ParamCount> ParmCaptions = {{
    {u"Pstat", 3315, 1800},
    {u"Pdin", 5565, 1800},
    {u"Ptot", 7800, 1800},
    {u"Altitude", 3120, 720},
    {u"Airspeed", 5235, 765},
    {u"Mach No", 7455, 765},
}};

// Inside Frame1: altitude, airspeed, pressure from left to right.
constexpr std::array<int, core::CategoryCount> LabunitLefts = {2760, 720, 1755};

// The box that Enter moves to, indexed by the box it is pressed in. Pstat, Pdin and Ptot form a
// ring, Altitude and Airspeed lead to each other, and MachNo leads to Altitude, while no box leads
// to MachNo.
constexpr std::array<int, core::ParamCount> EnterRoute = {
    core::Pdin, core::Ptot, core::Pstat, core::Airspeed, core::Altitude, core::Altitude};

// Indexed by parameter, so the three pressures repeat one text.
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

// The session is held by reference and must outlive the window. The window flags are listed one by
// one and leave out the maximise button, in keeping with the fixed size.
AirCal::AirCal(core::Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_session(session)
{
    BuildControls();
}

AirCal::~AirCal() = default;

// The controls come first, because the describing calls and BuildTabOrder at the end use the
// pointers that the earlier steps store.
void AirCal::BuildControls()
{
    SetUpWindow();
    BuildParameterRows();
    BuildTopBar();
    BuildUnitFrame();
    BuildCredits();

    m_spinTimer = new QTimer(this);
    m_spinTimer->setObjectName(QStringLiteral("SpinTimer"));
    // Qt's default coarse timer may be off by some 5 percent; the precise type keeps the stepping
    // even.
    m_spinTimer->setTimerType(Qt::PreciseTimer);
    connect(m_spinTimer, &QTimer::timeout, this, &AirCal::SpinTimerTimer);

    // No unit is selected yet; start-up names the units through RefreshUnitLabels.
    DescribeUnitControls();
    DescribeMachSwitch();
    BuildTabOrder();
}

void AirCal::SetUpWindow()
{
    setObjectName(QStringLiteral("AirCal"));
    setWindowTitle(QStringLiteral("Velmora V.") + QString::fromLatin1(core::VersionText) +
                   QStringLiteral(" - Trevanel  aircraft system/instruments testing"));
    setWindowIcon(QIcon(IconPicture()));
    setFixedSize(Pixels(9630), Pixels(3525));
    // Kept in a member because paintEvent draws it again at each repaint.
    m_logo = LogoPicture();

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, LightGrey);
    palette.setColor(QPalette::Button, LightGrey);
    palette.setColor(QPalette::WindowText, Black);
    palette.setColor(QPalette::ButtonText, Black);
    setPalette(palette);
    // Qt then fills the window with the palette's grey before paintEvent runs, so the logo lies on
    // top of it.
    setAutoFillBackground(true);
    setFont(PixelFont(MsSansSerif, 9.75, true));
}

// Each parameter's box between its step buttons, with its caption above.
void AirCal::BuildParameterRows()
{
    const QIcon upPicture(UpTrianglePicture());
    const QIcon downPicture(DownTrianglePicture());
    const core::ParamTexts creationTexts = core::CreationTexts();
    QFont parmFont = ValueFont();
    // Whole-pixel advances, 14 pixels a column: seven columns then fit the box's 100 pixels,
    // where the face's exact 14.4 would push the first digit out of sight.
    parmFont.setHintingPreference(QFont::PreferFullHinting);
    for (core::ParamIndex i : core::AllParams) {
        const ParmRow& row = At(ParmRows, i);
        const QString index = QString::number(i);

        QLineEdit* box = MakeValueBox(new QLineEdit(this), QStringLiteral("Parm") + index,
                                      TwipRect(row.boxLeft, row.top, 1500, 405));
        box->setFrame(false);
        box->setFont(parmFont);
        // Selected text shows inverted, pale yellow under blue.
        SetColour(box, QPalette::Highlight, PaleYellow);
        SetColour(box, QPalette::HighlightedText, Blue);
        // The text comes last, so that it is laid out once, in the box's own font.
        box->setText(Text(At(creationTexts, i)));
        // eventFilter recognises the box by comparing pointers with m_parm, so the box must also
        // be stored there, as the next line does.
        box->installEventFilter(this);
        At(m_parm, i) = box;

        // No clicked signal is connected: stepping starts and ends with the press and release that
        // the event filter takes. The lambda captures the loop's locals by reference and must not
        // be kept beyond this pass.
        auto makeStepButton = [&](const QString& name, int left, const QIcon& picture) {
            auto* button = new QPushButton(this);
            button->setObjectName(name + index);
            button->setGeometry(TwipRect(left, row.top, 285, 405));
            button->setIcon(picture);
            button->setIconSize(QSize(15, 18));
            button->installEventFilter(this);
            return button;
        };
        At(m_spinUp, i) = makeStepButton(QStringLiteral("SSpinUp"), row.upLeft, upPicture);
        At(m_spinDwn, i) = makeStepButton(QStringLiteral("SSpinDwn"), row.downLeft, downPicture);
        const QString quantity = SpokenParameter(i);
        DescribeControl(At(m_spinUp, i), quantity + QStringLiteral(" up"),
                        QStringLiteral("Hold to step ") + quantity +
                            QStringLiteral(" up by its increment"));
        DescribeControl(At(m_spinDwn, i), quantity + QStringLiteral(" down"),
                        QStringLiteral("Hold to step ") + quantity +
                            QStringLiteral(" down by its increment"));

        const ParmCaption& caption = At(ParmCaptions, i);
        At(m_labparm, i) =
            MakeCaption(this, QStringLiteral("Labparm") + index,
                        QString::fromUtf16(caption.caption), TwipPoint(caption.left, caption.top));
    }
}

// The delta window's button, the increment box with its caption, and the Mach mode button.
void AirCal::BuildTopBar()
{
    m_command2 = new QPushButton(QStringLiteral("DeltaCal"), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setGeometry(TwipRect(3000, 195, 1095, 465));
    connect(m_command2, &QPushButton::clicked, this, &AirCal::Command2Click);
    DescribeControl(m_command2, QStringLiteral("Delta calculator"),
                    QStringLiteral("Opens the window that gives the pressure change for an "
                                   "altitude or airspeed step"));

    m_labincr = MakeLabel(this, QStringLiteral("Labincr"), QStringLiteral("Delta"),
                          TwipPoint(4680, 240), CaptionFont(), Qt::AlignCenter);

    m_incr =
        MakeGreyBox(new QLineEdit(this), QStringLiteral("incr"), TwipRect(5640, 240, 945, 360));
    // incr has no parameter of its own; it shows the increment of m_currentParam, which changes
    // with the focus and with each press of a step button.
    m_incr->installEventFilter(this);

    m_command1 = new QPushButton(this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(TwipRect(7568, 195, 1095, 465));
    m_command1->setCursor(Qt::SizeVerCursor);
    connect(m_command1, &QPushButton::clicked, this, &AirCal::Command1Click);
}

// "Unit" and the frame of the three unit labels, which read altitude, airspeed, pressure.
void AirCal::BuildUnitFrame()
{
    m_labela = MakeLabel(this, QStringLiteral("labela"), QStringLiteral("Unit"),
                         TwipPoint(3840, 2940), UnitFont(), Qt::AlignCenter);

    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setGeometry(TwipRect(4830, 2820, 4335, 450));
    m_frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    for (int c = 0; c < core::CategoryCount; ++c) {
        // Created without text; RefreshUnitLabels fills in the unit name and fits the size once
        // the session has its units.
        QLabel* label = MakeUnitLabel(m_frame1, QStringLiteral("labunit") + QString::number(c),
                                      QString(), TwipPoint(At(LabunitLefts, c), 120),
                                      c == core::PressureUnits ? Qt::AlignLeft | Qt::AlignVCenter
                                                               : Qt::AlignCenter);
        label->installEventFilter(this);
        At(m_labunit, c) = label;
    }
}

// The program's own credits, filled with the window's grey.
void AirCal::BuildCredits()
{
    auto credit = [this](const QString& name, const QString& caption, int left, int top,
                         const QFont& font) {
        QLabel* label = MakeLabel(this, name, caption, TwipPoint(left, top), font);
        label->setAutoFillBackground(true);
        return label;
    };
    credit(QStringLiteral("Label1"), QStringLiteral("Velmora"), 240, 2160,
           PixelFont(Arial, 14.25, true));
    credit(QStringLiteral("Label2"), QString::fromLatin1(core::VersionText), 1920, 2205,
           PixelFont(Arial, 12, true));
    credit(QStringLiteral("Label3"), QStringLiteral("Air data calculator"), 240, 2520,
           PixelFont(Arial, 9.75, false));
    credit(QStringLiteral("Label4"), QStringLiteral("Pitot-static test aid"), 240, 2760,
           PixelFont(Arial, 9.75, false));
    // It has no text to take a size from, so it is sized by hand; it serves as an area with its
    // own cursor and tool tip.
    QLabel* label5 = credit(QStringLiteral("Label5"), QString(), 960, 3120, font());
    label5->resize(Pixels(375), Pixels(255));
    label5->setCursor(Qt::WhatsThisCursor);
    label5->setToolTip(QStringLiteral("Velmora project"));
}

// Qt would otherwise tab in order of creation. Here the boxes come first, except Airspeed, which
// stands between incr and the delta button.
void AirCal::BuildTabOrder()
{
    const std::array<QWidget*, 21> tabOrder = {
        At(m_parm, core::Altitude),
        At(m_parm, core::MachNo),
        At(m_parm, core::Pstat),
        At(m_parm, core::Pdin),
        At(m_parm, core::Ptot),
        At(m_spinUp, core::Altitude),
        At(m_spinDwn, core::Altitude),
        At(m_spinUp, core::Airspeed),
        At(m_spinDwn, core::Airspeed),
        At(m_spinUp, core::MachNo),
        At(m_spinDwn, core::MachNo),
        At(m_spinUp, core::Pstat),
        At(m_spinDwn, core::Pstat),
        At(m_spinUp, core::Pdin),
        At(m_spinDwn, core::Pdin),
        At(m_spinUp, core::Ptot),
        At(m_spinDwn, core::Ptot),
        m_command1,
        m_incr,
        At(m_parm, core::Airspeed),
        m_command2,
    };
    // Each call links one pair of neighbours, so 21 controls take 20 calls; the bound k + 1 keeps
    // the last pair inside the array.
    for (std::size_t k = 0; k + 1 < tabOrder.size(); ++k) {
        setTabOrder(tabOrder[k], tabOrder[k + 1]);
    }
}

// Returns false, after telling the user why, when another instance runs or the session refuses the
// system's separators. In both cases the session has not been started.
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

    // Registered before StartUp, because the unit names chosen there reach the labels through this
    // callback. It captures the window, so the session must not call it once the window is gone.
    m_session.SetLabelRefresh([this] { RefreshUnitLabels(); });
    m_session.StartUp();
    ShowSessionTexts();

    ShowMachFace(core::MachModeFace(m_session.State().MachMode));
    // Filled before ParmGotFocus runs below, which takes its tool tip from this member.
    m_incrementTips = IncrementTips;
    m_incr->setToolTip(At(m_incrementTips, core::Altitude));
    for (core::UnitCategory c : core::AllCategories) {
        At(m_labunit, c)->setToolTip(At(LabunitTips, c));
    }

    // The focus that showing the window gives Parm(3); its GotFocus runs here already, so incr
    // belongs to Altitude even while the window waits to be activated.
    QLineEdit* first = At(m_parm, core::Altitude);
    first->setFocus(Qt::OtherFocusReason);
    // Marks the box as focused already, so that FilterBoxEvent ignores the FocusIn that follows
    // when the window is activated and ParmGotFocus does not run again.
    m_focusedBox = first;
    ParmGotFocus(core::Altitude);
    return true;
}

// Called back by the session. The spoken descriptions contain the unit names too, so they are
// renewed along with the labels.
void AirCal::RefreshUnitLabels()
{
    for (core::UnitCategory c : core::AllCategories) {
        QLabel* label = At(m_labunit, c);
        label->setText(Text(core::SelectedUnitName(m_session.State(), c)));
        // Unit names differ in width, so a label kept at its old size could cut off a longer one.
        label->adjustSize();
    }
    DescribeUnitControls();
    if (m_delta && m_session.Delta().IsShown()) {
        m_delta->RefreshUnitLabels();
    }
    // Draws before returning, where update would wait for the event loop.
    repaint();
}

// Finds the control by pointer and passes the event to its handler. Returning true keeps the event
// from the control itself; objects that match none go to QWidget.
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
        // A click counts on release, with the left button and the pointer still on the label, so
        // dragging off before letting go cancels it.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                label->rect().contains(mouse->position().toPoint())) {
                labunitClick(c);
            }
            return true;
        }
        // Presses are consumed without effect. The second press of a double click arrives as
        // MouseButtonDblClick, but both releases come through above, so a double click moves on
        // two units.
        return event->type() == QEvent::MouseButtonPress ||
               event->type() == QEvent::MouseButtonDblClick;
    }
    return QWidget::eventFilter(watched, event);
}

// index is the ParamIndex of a Parm box, none for incr.
bool AirCal::FilterBoxEvent(QLineEdit* box, std::optional<core::ParamIndex> index, QEvent* event)
{
    // m_focusedBox is the window's own record of the focused box. It deliberately keeps its value
    // while a popup is open or another program is active, so the handlers for gaining and losing
    // focus run only on real moves between controls.
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back from another program gives a FocusIn for the box already recorded; skipping
        // it leaves the increment box and the selection alone.
        if (box != m_focusedBox && reason != Qt::PopupFocusReason) {
            m_focusedBox = box;
            // Remembers that a click brought the focus, so that the mouse cases below can withhold
            // the rest of that click from the box.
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
        // With no active window left, the focus went to another program, and an unfinished entry
        // must not be evaluated. A move to the delta window leaves an active window and counts as
        // leaving the box.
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
        // The click that brought the focus is withheld, because QLineEdit would place its cursor
        // and drop the selection that selectAll has just made. The release ends this, so the next
        // click places the cursor as usual.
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
    case QEvent::MouseButtonPress:
    // The second of two quick presses arrives as a double click and must start stepping just like
    // the first.
    case QEvent::MouseButtonDblClick:
        // QPushButton never sees the press, so its sunken look is set here and taken back on
        // release.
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

// Makes this parameter the owner of the increment box: its increment and tool tip are shown there,
// and what is typed into incr will belong to it.
void AirCal::ParmGotFocus(core::ParamIndex index)
{
    At(m_parm, index)->selectAll();
    m_incr->setText(Text(core::IncrementText(m_session.State(), index)));
    m_incr->setToolTip(At(m_incrementTips, index));
    // Set before DescribeIncrementBox, which reads it to name the parameter and its unit.
    m_currentParam = index;
    DescribeIncrementBox();
}

// Enter only moves the focus. The value is taken over because the box then loses the focus, which
// runs ParmLostFocus.
void AirCal::ParmKeyPress(core::ParamIndex index, int keyAscii)
{
    if (keyAscii == EnterKey) {
        At(m_parm, At(EnterRoute, index))->setFocus(Qt::OtherFocusReason);
    }
}

// The typed text must reach the session before Leave, which would otherwise work on the old one.
// The session's texts are then shown in all boxes, since leaving one may change others.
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
        // Goes back to the box whose increment this is; the loss of focus on the way runs
        // incrLostFocus, which takes the typed increment.
        At(m_parm, m_currentParam)->setFocus(Qt::OtherFocusReason);
    }
}

void AirCal::incrLostFocus()
{
    // FocusOut comes before the next box's FocusIn, so m_currentParam still names the parameter
    // whose increment was typed. The box then shows the text the session returns in place of the
    // raw entry.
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

void AirCal::SSpinUpMouseUp(core::ParamIndex index)
{
    // Must come before m_spinning is cleared, since it does nothing once that is false. The timer
    // is left running on purpose: its next tick finds m_spinning false, stops it and closes the
    // stepping in the session.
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
    // With a freshly started timer, a release after 60 ms has seen no tick and steps here, while
    // one after 250 ms has stepped twice already and adds nothing. m_spinning is also false when a
    // tick has ended the stepping early, and then no further step is due.
    if (!m_spinning || m_ticksSincePress > 0) {
        return;
    }
    HandOverTypedTexts();
    m_session.StepTick(index, up);
    ShowSessionTexts();
}

// Only prepares the stepping; the steps are made by the timer's ticks or, for a short click, on
// release.
void AirCal::StartStepping(core::ParamIndex index, bool up)
{
    m_pressedParam = index;
    m_pressedUp = up;
    // A press while the timer still runs keeps its period.
    if (!m_spinTimer->isActive()) {
        m_spinTimer->start(SpinIntervalMs);
    }
    m_spinning = true;
    // Starts at zero for each press, so that a quick second click is not taken for one that has
    // already stepped.
    m_ticksSincePress = 0;
    // The increment of the pressed parameter; incr's tool tip stays that of the last focus.
    m_incr->setText(Text(core::IncrementText(m_session.State(), index)));
    // From here on, an increment typed into incr belongs to the pressed parameter, even if the
    // focus is elsewhere.
    m_currentParam = index;
    DescribeIncrementBox();
}

// While m_spinning is set, each tick makes one step. The first tick after that stops the timer and
// tells the session once that stepping is over.
void AirCal::SpinTimerTimer()
{
    if (!m_pressedParam) { // no press yet: a tick called by hand
        m_spinTimer->stop();
        return;
    }
    const core::ParamIndex index = *m_pressedParam;
    const bool up = m_pressedUp;
    // Comes before both branches, so that a step starts from what the boxes show and
    // ShowSessionTexts does not overwrite a typed text the session has not seen.
    HandOverTypedTexts();
    if (m_spinning) {
        ++m_ticksSincePress;
        // A true result ends the stepping although the button is still held. The forbidden cursor
        // shows this until the release, and the next tick goes on to the stop below.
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

void AirCal::labunitClick(core::UnitCategory category)
{
    // A value typed but not yet left must be with the session before the unit changes.
    HandOverTypedTexts();
    m_session.ClickUnit(category);
    ShowSessionTexts();
}

void AirCal::Command1Click()
{
    // Only the button's face changes; the boxes are neither read nor rewritten.
    ShowMachFace(m_session.SwitchMachMode());
}

void AirCal::Command2Click()
{
    // The delta window is a window of its own that deletes itself when closed; one the user has
    // closed may still await its deletion, and the click then builds a new one.
    if (!m_delta || !m_delta->isVisible()) {
        m_delta = new DeltaCalc(m_session, this);
    }
    // Done once m_delta is set, so texts in the delta window are handed over as well, and before
    // Open, so it opens on a session that knows the latest typing.
    HandOverTypedTexts();
    m_delta->Open();
}

// The description is taken from the session's mode and not from face, so the session must have
// switched before this is called.
void AirCal::ShowMachFace(const core::MachFace& face)
{
    m_command1->setText(Text(face.caption));
    m_command1->setToolTip(Text(face.toolTip));
    DescribeMachSwitch();
}

// Unit names are part of the accessible texts, so this has to run again after each change of unit.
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

// To be called whenever m_currentParam or a unit changes, since both are part of what is read
// aloud.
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

// ShowSessionTexts leaves the boxes equal to the session's texts, so a difference here means the
// user has typed since. Only those boxes are reported as edited; passing on the rest would mark
// untouched values as entered.
void AirCal::HandOverTypedTexts()
{
    for (core::ParamIndex i : core::AllParams) {
        const std::string typed = At(m_parm, i)->text().toStdString();
        if (typed != m_session.Text(i)) {
            m_session.Edit(i, typed);
        }
    }
    if (m_delta) {
        m_delta->HandOverTypedTexts();
    }
}

// Overwrites any box that differs from the session, so typed texts must have been handed over
// first or they are lost.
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
    // Stopped first, so that no pending tick steps the session while the program is closing.
    m_spinTimer->stop();
    if (m_delta) {
        m_delta->close();
    }
    // Ends the event loop with code 0; the call itself returns, and control goes back to whoever
    // started the loop.
    QCoreApplication::exit(0);
}

void AirCal::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_logo);
}

void AirCal::showEvent(QShowEvent* event)
{
    // Centres the window only the first time the program shows it. Spontaneous events come from
    // the window system, for example on restoring a minimised window, and must not undo a move by
    // the user.
    if (!m_shownBefore && !event->spontaneous()) {
        m_shownBefore = true;
        if (const QScreen* shownOn = screen()) {
            const QRect area = shownOn->availableGeometry();
            // With the screen's centre at (960, 520) and the window's own at (320, 117), the
            // window moves to (640, 403).
            move(area.center() - rect().center());
        }
    }
    QWidget::showEvent(event);
}

} // namespace ui
