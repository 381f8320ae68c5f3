/*
 * Lays out a fixed form of two bands, altitude and airspeed, each with a reference, a step to type
 * and a result, and shows in it the delta texts of the core::Session it is given. Enter in a step
 * box hands the typed texts to the session, has it take the step, and copies the session's texts
 * back into the boxes; no value is computed here. A refused step brings a message before the boxes
 * are refreshed. Opening and closing are passed on to the session too, and the unit labels are
 * refreshed on opening.
 */
#include "ui/delta_calc.h"

#include "ui/accessibility.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>

namespace ui {

namespace {

// The design is laid out in twips; 15 of them make a pixel at 96 dots per inch.
int Pixels(int twips)
{
    // Adding 7 before the integer division rounds to the nearest pixel: 877 twips gives 884 / 15 =
    // 58, and 878 gives 885 / 15 = 59. This holds for values from zero up, since the division cuts
    // towards zero.
    return (twips + 7) / 15;
}

// Position and size are rounded each on its own, so a right or bottom edge can lie a pixel away
// from where its own twip value would round to.
QRect Twips(int left, int top, int width, int height)
{
    return {Pixels(left), Pixels(top), Pixels(width), Pixels(height)};
}

QFont BoldFont(const QString& family, double points)
{
    QFont font(family);
    // The design's sizes include quarters of a point, such as 14.25, which the integer point size
    // of QFont cannot hold.
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// The same colour whether the control is enabled or not: the references and results are
// disabled only so that they take no input, and must stay readable.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    // Changes a copy of the widget's present palette, so a second call for another role keeps the
    // first one's colour: the boxes set Base and then Text.
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, role, colour);
    }
    widget->setPalette(palette);
}

// A delta input. Getting the focus selects its whole text; when a click gave the focus, the
// press that follows would put the cursor at the click, so the text is selected again after it.
class DeltaInput : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // Focus comes back with the popup reason when the box's context menu closes; selecting all
        // then would replace the selection the user opened the menu for.
        if (event->reason() != Qt::PopupFocusReason) {
            selectAll();
        }
        // Set afresh at each focus gain, so a mark left over from an earlier one cannot act on a
        // later press.
        m_selectAfterPress = event->reason() == Qt::MouseFocusReason;
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        QLineEdit::mousePressEvent(event);
        if (m_selectAfterPress) {
            // Cleared at once, so a second click in the box, now that it has the focus, places the
            // cursor as usual.
            m_selectAfterPress = false;
            selectAll();
        }
    }

private:
    // True from a focus gained by the mouse until the press that belongs to it has been handled.
    bool m_selectAfterPress = false;
};

const QColor DarkRed(192, 0, 0);
const QColor DarkBlue(0, 0, 192);
const QColor Grey(192, 192, 192);
const QColor Blue(0, 0, 255);
const QColor PaleYellow(255, 255, 128);

// Only the top-left corner of place lasts, because adjustSize replaces the width and height. The
// font has to be set before that call, which measures the caption in it. The parent owns the
// label.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, QRect place,
                  double points, const QColor& colour, Qt::Alignment alignment)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setFont(BoldFont(QStringLiteral("Arial"), points));
    SetColour(label, QPalette::WindowText, colour);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->adjustSize(); // sized to its caption, from the design's top-left corner
    return label;
}

// index must be the label's place in m_labunit, so that the object names labunit0 to labunit3
// agree with the array.
QLabel* MakeUnitLabel(QWidget* parent, int index, const QString& caption, QRect place,
                      Qt::Alignment alignment)
{
    QLabel* label = MakeLabel(parent, QStringLiteral("labunit%1").arg(index), caption, place, 14.25,
                              DarkBlue, alignment);
    label->setCursor(Qt::SizeVerCursor);
    return label;
}

// With no focus policy Tab passes the box by, and being disabled it takes neither typing nor
// clicks. ShowText can still fill it, since setText works on a disabled box.
void MakeReference(QLineEdit* box, const QString& name, QRect place)
{
    box->setObjectName(name);
    box->setGeometry(place);
    box->setFont(BoldFont(QStringLiteral("Courier New"), 14.25));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetColour(box, QPalette::Base, Grey);
    SetColour(box, QPalette::Text, Qt::black);
    box->setFocusPolicy(Qt::NoFocus);
    box->setEnabled(false);
}

// Inputs have a border and take the focus; results have neither and are never enabled.
void MakeDeltaBox(QLineEdit* box, const QString& name, QRect place, bool input)
{
    box->setObjectName(name);
    box->setGeometry(place);
    box->setFont(BoldFont(QStringLiteral("Courier New"), 18.0));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetColour(box, QPalette::Base, Blue);
    SetColour(box, QPalette::Text, PaleYellow);
    if (!input) {
        box->setFrame(false);
        box->setFocusPolicy(Qt::NoFocus);
        box->setEnabled(false);
    }
}

void ShowText(QLineEdit* box, const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    // Rewriting an unchanged text would drop the user's cursor and selection.
    if (box->text() != shown) {
        box->setText(shown);
    }
}

} // namespace

DeltaCalc::DeltaCalc(core::Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), m_session(session)
{
    setObjectName(QStringLiteral("DeltaCalc"));
    setWindowTitle(QStringLiteral("Delta Calc"));
    // Closing destroys the window instead of hiding it, which is why Refuse watches it through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(Pixels(6060), Pixels(3000));

    const auto centred = Qt::AlignHCenter;
    const auto left = Qt::AlignLeft;
    MakeLabel(this, QStringLiteral("Labparm3"), QStringLiteral("Altitude"),
              Twips(240, 240, 1170, 360), 15.75, DarkRed, centred);
    m_feet0 = new QLineEdit(this);
    MakeReference(m_feet0, QStringLiteral("feet0"), Twips(2040, 240, 1305, 360));
    // The indexes do not follow the layout: 1 is the altitude unit, 2 the airspeed unit, and 0 and
    // 3 the pressure units of the upper and lower results. RefreshUnitLabels fills the labels by
    // these indexes and DescribeControls reads them, so they must stay in the order of
    // core::DeltaUnitCaptions.
    m_labunit[1] =
        MakeUnitLabel(this, 1, QStringLiteral("feet"), Twips(3720, 255, 525, 330), centred);
    m_feet1 = new DeltaInput(this);
    MakeDeltaBox(m_feet1, QStringLiteral("feet1"), Twips(240, 840, 1500, 405), true);
    m_feet2 = new QLineEdit(this);
    MakeDeltaBox(m_feet2, QStringLiteral("feet2"), Twips(2280, 840, 1500, 405), false);
    m_labunit[0] = MakeUnitLabel(this, 0, QStringLiteral("mmHg"), Twips(3960, 877, 885, 330), left);

    MakeLabel(this, QStringLiteral("Labparm4"), QStringLiteral("Airspeed"),
              Twips(240, 1680, 1350, 360), 15.75, DarkRed, centred);
    m_knots0 = new QLineEdit(this);
    MakeReference(m_knots0, QStringLiteral("Knots0"), Twips(2040, 1680, 1305, 360));
    m_labunit[2] =
        MakeUnitLabel(this, 2, QStringLiteral("Kts"), Twips(3720, 1695, 495, 330), centred);
    m_knots1 = new DeltaInput(this);
    MakeDeltaBox(m_knots1, QStringLiteral("Knots1"), Twips(240, 2280, 1500, 405), true);
    m_knots2 = new QLineEdit(this);
    MakeDeltaBox(m_knots2, QStringLiteral("Knots2"), Twips(2280, 2280, 1500, 405), false);
    m_labunit[3] =
        MakeUnitLabel(this, 3, QStringLiteral("mmHg"), Twips(3960, 2280, 885, 330), left);

    const QString pressureTip = QStringLiteral("PRESSURE UNIT");
    m_labunit[0]->setToolTip(pressureTip);
    m_labunit[3]->setToolTip(pressureTip);

    // Each call puts its second box straight after its first, so the chain runs feet2, feet1,
    // knots1, knots2, feet0, knots0. Results and references refuse the focus, so among the boxes
    // Tab stops only at the two inputs, and at knots1 only while it is enabled.
    setTabOrder(m_feet2, m_feet1);
    setTabOrder(m_feet1, m_knots1);
    setTabOrder(m_knots1, m_knots2);
    setTabOrder(m_knots2, m_feet0);
    setTabOrder(m_feet0, m_knots0);

    DescribeControls();

    ShowPanel();

    // The inputs have no validator or mask, so Enter gets through with any text, even an empty
    // one, and the session decides whether to accept it.
    connect(m_feet1, &QLineEdit::returnPressed, this, &DeltaCalc::FeetKeyPress);
    connect(m_knots1, &QLineEdit::returnPressed, this, &DeltaCalc::KnotsKeyPress);
}

void DeltaCalc::Open()
{
    // Has to be read before show(), after which the window counts as visible in either case.
    const bool firstShow = !isVisible();
    // Comes before ShowPanel, which copies whatever texts the session holds at that moment.
    m_session.OpenDelta();
    ShowPanel();
    RefreshUnitLabels();
    show();
    if (firstShow) {
        // This reason makes DeltaInput select its whole text without waiting for a mouse press to
        // select it again.
        m_feet1->setFocus(Qt::OtherFocusReason);
    } else { // a click while it is open brings it forward
        raise();
    }
    // Opened from the main window, it takes the keyboard at once, as a new window does.
    activateWindow();
}

void DeltaCalc::RefreshUnitLabels()
{
    const std::array<std::string, 4> captions = core::DeltaUnitCaptions(m_session.State());
    for (std::size_t i = 0; i < captions.size(); ++i) {
        m_labunit[i]->setText(QString::fromStdString(captions[i]));
        // Captions differ in length from unit to unit, and a label left at its old size could cut
        // off a longer one.
        m_labunit[i]->adjustSize();
    }
    // Must follow the loop, since the descriptions are built from the labels' texts and not from
    // the session.
    DescribeControls();
}

// From the captions the unit labels show, so that what is heard matches what is seen, the design
// captions included.
void DeltaCalc::DescribeControls()
{
    const auto unitOf = [this](int label) {
        return m_labunit[static_cast<std::size_t>(label)]->text().toStdString();
    };
    const std::string altitudeUnit = unitOf(1);
    const std::string airspeedUnit = unitOf(2);
    const QString altitude = SpokenParameter(core::Altitude);
    const QString airspeed = SpokenParameter(core::Airspeed);
    const QString reference = QStringLiteral("the main window's value, not editable");
    const QString input = QStringLiteral("type a step and press Enter");

    DescribeQuantity(m_feet0, QStringLiteral("Reference altitude"), altitudeUnit, reference);
    DescribeQuantity(m_feet1, QStringLiteral("Altitude delta"), altitudeUnit, input);
    DescribeQuantity(m_feet2, QStringLiteral("Static pressure change"), unitOf(0),
                     QStringLiteral("the result for the altitude delta"));
    DescribeQuantity(m_knots0, QStringLiteral("Reference airspeed"), airspeedUnit, reference);
    DescribeQuantity(m_knots1, QStringLiteral("Airspeed delta"), airspeedUnit, input);
    DescribeQuantity(m_knots2, QStringLiteral("Impact pressure change"), unitOf(3),
                     QStringLiteral("the result for the airspeed delta"));

    const QString follows = QStringLiteral(", as selected in the main window");
    DescribeUnitLabel(m_labunit[0], QStringLiteral("Pressure"), unitOf(0),
                      QStringLiteral("Unit of the static pressure change") + follows);
    DescribeUnitLabel(m_labunit[1], altitude, altitudeUnit,
                      QStringLiteral("Unit of the reference altitude and its delta") + follows);
    DescribeUnitLabel(m_labunit[2], airspeed, airspeedUnit,
                      QStringLiteral("Unit of the reference airspeed and its delta") + follows);
    DescribeUnitLabel(m_labunit[3], QStringLiteral("Pressure"), unitOf(3),
                      QStringLiteral("Unit of the impact pressure change") + follows);
}

// An empty hook brings the modal box back, because ShowMessage tests the hook at each call.
void DeltaCalc::SetMessageHook(MessageHook hook)
{
    m_messageHook = std::move(hook);
}

void DeltaCalc::closeEvent(QCloseEvent* event)
{
    m_session.CloseDelta();
    QWidget::closeEvent(event);
}

void DeltaCalc::FeetKeyPress()
{
    HandOverTypedTexts();
    // A true result means that the step was refused.
    if (m_session.EnterDelta(core::DeltaBand::Altitude, m_feet1->text().toStdString())) {
        // Nothing after this may touch the window, which can be gone once the message is closed;
        // hence the plain return.
        Refuse();
        return;
    }
    ShowPanel();
    // The focus moves on only when the session has enabled the airspeed step, since a disabled box
    // cannot take it. Otherwise it stays here with the text selected, so the next step typed
    // replaces the old one.
    if (m_session.Delta().Texts().knots1Enabled) {
        m_knots1->setFocus(Qt::OtherFocusReason);
    } else {
        m_feet1->selectAll();
    }
}

void DeltaCalc::KnotsKeyPress()
{
    HandOverTypedTexts();
    if (m_session.EnterDelta(core::DeltaBand::Airspeed, m_knots1->text().toStdString())) {
        Refuse();
        return;
    }
    ShowPanel();
    // Back to the altitude step, so that repeated Enter goes to and fro between the two inputs.
    m_feet1->setFocus(Qt::OtherFocusReason);
}

void DeltaCalc::Refuse()
{
    // The message comes first; the box is emptied once it is closed, and keeps the focus. The
    // window may have been closed while the modal box was up.
    QPointer<DeltaCalc> alive(this);
    ShowMessage();
    if (alive) {
        ShowPanel();
    }
}

void DeltaCalc::ShowMessage()
{
    const QString text = QString::fromStdString(core::NotCorrectValueMessage);
    if (m_messageHook) {
        m_messageHook(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this);
    box.exec();
}

// Both inputs are handed over, whichever one got the Enter: ShowPanel follows and would overwrite
// a step half typed in the other box with the session's older text. Only a text that differs from
// the session's is passed on, so a box nobody touched is not reported as edited.
void DeltaCalc::HandOverTypedTexts()
{
    const core::DeltaTexts& texts = m_session.Delta().Texts();
    const std::string feet = m_feet1->text().toStdString();
    if (feet != texts.feet1) {
        m_session.EditDelta(core::DeltaBand::Altitude, feet);
    }
    const std::string knots = m_knots1->text().toStdString();
    if (knots != texts.knots1) {
        m_session.EditDelta(core::DeltaBand::Airspeed, knots);
    }
}

void DeltaCalc::ShowPanel()
{
    const core::DeltaTexts& texts = m_session.Delta().Texts();
    ShowText(m_feet0, texts.feet0);
    ShowText(m_feet1, texts.feet1);
    ShowText(m_feet2, texts.feet2);
    ShowText(m_knots0, texts.knots0);
    ShowText(m_knots1, texts.knots1);
    ShowText(m_knots2, texts.knots2);
    // The airspeed step is the only box switched on and off here; feet1 stays enabled, and the
    // references and results stay disabled from construction.
    m_knots1->setEnabled(texts.knots1Enabled);
}

} // namespace ui
