#include "ui/calculator/delta_calc.h"

#include "ui/calculator/accessibility.h"
#include "ui/calculator/looks.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>

namespace ui {

namespace {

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
        if (event->reason() != Qt::PopupFocusReason) {
            selectAll();
        }
        m_selectAfterPress = event->reason() == Qt::MouseFocusReason;
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        QLineEdit::mousePressEvent(event);
        if (m_selectAfterPress) {
            m_selectAfterPress = false;
            selectAll();
        }
    }

private:
    bool m_selectAfterPress = false;
};

// The window holds two bands alike, altitude above airspeed: the parameter's caption, the main
// window's value as the reference and its unit, then the step typed, the pressure change it gives
// and the pressure unit. Only the names and the tops (in twips) differ.
struct BandDesign
{
    int parameter; // the caption's index, the ParamIndex as in the main window
    const char16_t* caption;
    const char16_t* boxes; // 0 the reference, 1 the step, 2 the change
    int unitLabel;         // the reference's unit
    const char16_t* unitCaption;
    int pressureLabel; // the change's unit
    int top;
    int unitTop;
    int stepTop;
    int pressureTop;
};

// The design's unit captions are always replaced before the window is first shown.
constexpr BandDesign AltitudeBand = {
    .parameter = core::Altitude,
    .caption = u"Altitude",
    .boxes = u"feet",
    .unitLabel = 1,
    .unitCaption = u"feet",
    .pressureLabel = 0,
    .top = 240,
    .unitTop = 255,
    .stepTop = 840,
    .pressureTop = 877,
};
constexpr BandDesign AirspeedBand = {
    .parameter = core::Airspeed,
    .caption = u"Airspeed",
    .boxes = u"Knots",
    .unitLabel = 2,
    .unitCaption = u"Kts",
    .pressureLabel = 3,
    .top = 1680,
    .unitTop = 1695,
    .stepTop = 2280,
    .pressureTop = 2280,
};

struct Band
{
    QLineEdit* reference;
    QLabel* unit;
    QLineEdit* step;
    QLineEdit* change;
    QLabel* pressureUnit;
};

Band MakeBand(QWidget* window, const BandDesign& design)
{
    const QString boxes = QString::fromUtf16(design.boxes);
    Band band{};
    MakeCaption(window, QStringLiteral("Labparm%1").arg(design.parameter),
                QString::fromUtf16(design.caption), TwipPoint(240, design.top));

    band.reference = MakeGreyBox(new QLineEdit(window), boxes + QStringLiteral("0"),
                                 TwipRect(2040, design.top, 1305, 360));
    band.reference->setFocusPolicy(Qt::NoFocus);
    band.reference->setEnabled(false);
    band.unit = MakeUnitLabel(window, QStringLiteral("labunit%1").arg(design.unitLabel),
                              QString::fromUtf16(design.unitCaption),
                              TwipPoint(3720, design.unitTop), Qt::AlignCenter);

    band.step = MakeValueBox(new DeltaInput(window), boxes + QStringLiteral("1"),
                             TwipRect(240, design.stepTop, 1500, 405));
    // The change takes no input and has no border.
    band.change = MakeValueBox(new QLineEdit(window), boxes + QStringLiteral("2"),
                               TwipRect(2280, design.stepTop, 1500, 405));
    band.change->setFrame(false);
    band.change->setFocusPolicy(Qt::NoFocus);
    band.change->setEnabled(false);
    band.pressureUnit = MakeUnitLabel(window, QStringLiteral("labunit%1").arg(design.pressureLabel),
                                      QStringLiteral("mmHg"), TwipPoint(3960, design.pressureTop),
                                      Qt::AlignLeft | Qt::AlignVCenter);
    band.pressureUnit->setToolTip(QStringLiteral("PRESSURE UNIT"));
    return band;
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
    setAttribute(Qt::WA_DeleteOnClose);
    resize(Pixels(6060), Pixels(3000));

    const Band altitude = MakeBand(this, AltitudeBand);
    m_feet0 = altitude.reference;
    m_labunit[1] = altitude.unit;
    m_feet1 = altitude.step;
    m_feet2 = altitude.change;
    m_labunit[0] = altitude.pressureUnit;
    const Band airspeed = MakeBand(this, AirspeedBand);
    m_knots0 = airspeed.reference;
    m_labunit[2] = airspeed.unit;
    m_knots1 = airspeed.step;
    m_knots2 = airspeed.change;
    m_labunit[3] = airspeed.pressureUnit;

    setTabOrder(m_feet2, m_feet1);
    setTabOrder(m_feet1, m_knots1);
    setTabOrder(m_knots1, m_knots2);
    setTabOrder(m_knots2, m_feet0);
    setTabOrder(m_feet0, m_knots0);

    DescribeControls();

    ShowPanel();

    connect(m_feet1, &QLineEdit::returnPressed, this, &DeltaCalc::FeetKeyPress);
    connect(m_knots1, &QLineEdit::returnPressed, this, &DeltaCalc::KnotsKeyPress);
}

void DeltaCalc::Open()
{
    const bool firstShow = !isVisible();
    m_session.OpenDelta();
    ShowPanel();
    RefreshUnitLabels();
    show();
    if (firstShow) {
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
        m_labunit[i]->adjustSize();
    }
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
    if (m_session.EnterDelta(core::DeltaBand::Altitude, m_feet1->text().toStdString())) {
        Refuse();
        return;
    }
    ShowPanel();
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
    m_knots1->setEnabled(texts.knots1Enabled);
}

} // namespace ui
