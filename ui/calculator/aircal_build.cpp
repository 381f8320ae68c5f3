// The calculator window's controls made and placed where the original form had them, in twips,
// with their captions, credits and tab order; what they do is in aircal.cpp.
#include "core/session.h"
#include "core/units.h"
#include "core/version.h"
#include "ui/calculator/accessibility.h"
#include "ui/calculator/aircal.h"
#include "ui/calculator/aircal_parts.h"
#include "ui/calculator/looks.h"
#include "ui/calculator/pictures.h"

#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

namespace ui {

using aircal_parts::At;
using aircal_parts::Text;

namespace {

// Where each parameter's step buttons and box stand: the lefts of SSpinUp, Parm and SSpinDwn,
// and their shared top, in twips.
struct ParmRow
{
    int upLeft;
    int boxLeft;
    int downLeft;
    int top;
};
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

} // namespace

void AirCal::BuildControls()
{
    SetUpWindow();
    BuildParameterRows();
    BuildTopBar();
    BuildUnitFrame();
    BuildCredits();

    m_spinTimer = new QTimer(this);
    m_spinTimer->setObjectName(QStringLiteral("SpinTimer"));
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
    m_logo = LogoPicture();

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, LightGrey);
    palette.setColor(QPalette::Button, LightGrey);
    palette.setColor(QPalette::WindowText, Black);
    palette.setColor(QPalette::ButtonText, Black);
    setPalette(palette);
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
        box->installEventFilter(this);
        At(m_parm, i) = box;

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
    QLabel* label5 = credit(QStringLiteral("Label5"), QString(), 960, 3120, font());
    label5->resize(Pixels(375), Pixels(255));
    label5->setCursor(Qt::WhatsThisCursor);
    label5->setToolTip(QStringLiteral("Velmora project"));
}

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
    for (std::size_t k = 0; k + 1 < tabOrder.size(); ++k) {
        setTabOrder(tabOrder[k], tabOrder[k + 1]);
    }
}

} // namespace ui
