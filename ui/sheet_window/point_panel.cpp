/*
 * Turns one graded sheet and the key of a reading into the text of three labels: a large pressure,
 * a multi-line detail and a verdict. ShowPoint looks the key up as a row of the sheet, then builds
 * the detail line by line, the wording depending on the test and on which pressures the row holds.
 * ShowOverall sets the verdict independently of the point, so the two may be called in either
 * order. Nothing of the sheet is kept between calls, so a changed sheet shows only after the next
 * call.
 */
#include "ui/sheet_window/point_panel.h"

#include "sheets/published_tables.h"
#include "sheets/set_points.h"
#include "ui/printing/verdict_colours.h"
#include "ui/sheet_files/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {

namespace {

QString OverallStyle(sheets::Overall overall)
{
    return QStringLiteral("background: %1; color: %2;")
        .arg(OverallFill(overall).name(), OverallText(overall).name());
}

// The pointer returned points into sheet and is good only while that sheet lives unchanged. Points
// are matched by equality with the key's, and the first match wins. Null means either that the
// sheet has no such section or that the section has no such point.
const sheets::Row* RowAt(const sheets::Sheet& sheet, const sheets::ReadingKey& key)
{
    // An encoder row has what the scale-error row of its altitude has.
    const sheets::Section* section = sheets::FindSection(
        sheet, key.test == sheets::Test::Encoder ? sheets::Test::Scale : key.test);
    if (section == nullptr) {
        return nullptr;
    }
    for (const sheets::Row& row : section->rows) {
        if (row.point == key.point) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

SheetPointPanel::SheetPointPanel(QWidget* parent)
    : QWidget(parent), m_pressureToSet(new QLabel(this)), m_pointDetail(new QLabel(this)),
      m_overall(new QLabel(this))
{
    auto* strip = new QHBoxLayout(this);
    strip->setContentsMargins(0, 0, 0, 0);
    m_pressureToSet->setObjectName(QStringLiteral("pressureToSet"));
    m_pressureToSet->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = m_pressureToSet->font();
    big.setBold(true);
    // QFontInfo gives the size in pixels even where the font was set in points, for which
    // QFont::pixelSize would return -1. A panel font of 13 pixels gives 52 here and 26 for the
    // verdict.
    big.setPixelSize(QFontInfo(font()).pixelSize() * 4);
    m_pressureToSet->setFont(big);
    m_pointDetail->setObjectName(QStringLiteral("pointDetail"));
    m_overall->setObjectName(QStringLiteral("overallVerdict"));
    QFont verdict = m_overall->font();
    verdict.setBold(true);
    verdict.setPixelSize(QFontInfo(font()).pixelSize() * 2);
    m_overall->setFont(verdict);
    m_overall->setMargin(8);
    strip->addWidget(m_pressureToSet);
    strip->addSpacing(16);
    // The point's own controls go under its detail, so that the strip is no wider for them.
    m_beside = new QVBoxLayout;
    m_beside->addWidget(m_pointDetail);
    strip->addLayout(m_beside);
    // The stretch takes up the spare width, which keeps the verdict at the far end however long
    // the detail grows.
    strip->addStretch(1);
    strip->addWidget(m_overall);
}

// Adding to the layout makes the panel the parent of controls, so the panel deletes them. Each
// further call puts its widget under the earlier ones.
void SheetPointPanel::AddControls(QWidget* controls)
{
    m_beside->addWidget(controls, 0, Qt::AlignLeft);
}

void SheetPointPanel::ShowOverall(sheets::Overall overall)
{
    const QString word = Text(sheets::OverallWord(overall));
    m_overall->setText(QStringLiteral("Verdict: ") + word);
    m_overall->setStyleSheet(OverallStyle(overall));
    m_overall->setAccessibleName(QStringLiteral("Overall verdict: ") + word);
}

void SheetPointPanel::ShowPoint(const sheets::Sheet& sheet,
                                const std::optional<sheets::ReadingKey>& key)
{
    // No key and a key without a row end alike, in a dash and an empty detail; below this check
    // both key and row can be dereferenced.
    const sheets::Row* row = key ? RowAt(sheet, *key) : nullptr;
    if (row == nullptr) {
        m_pressureToSet->setText(QStringLiteral("\u2014"));
        m_pointDetail->setText(QString());
        return;
    }
    const QString unit = Text(sheet.pressureUnitName);
    const bool airspeed = key->test == sheets::Test::Airspeed;
    const QString pointUnit = Text(sheets::PointUnit(sheet, key->test));
    QString detail = Text(sheets::SectionTitle(key->test));
    // A test with no separate points has an empty point, and its title stands alone; a point of
    // 1000 in ft would add " at 1000 ft".
    if (!key->point.empty()) {
        detail += QStringLiteral(" at ") + Text(key->point) + QLatin1Char(' ') + pointUnit;
    }
    // The encoder's row is borrowed from the scale-error section, so its own tolerance is the
    // scale test's and must not be shown for the encoder.
    const double tolerance =
        key->test == sheets::Test::Encoder ? sheets::EncoderLimitFeet : row->tolerance;
    const bool overspeed = key->test == sheets::Test::Overspeed;
    // A rate's tolerance is in the rate's unit; an overspeed row's limit is an airspeed.
    const QString toleranceUnit = airspeed || overspeed            ? Text(sheet.airspeedUnitName)
                                  : key->test == sheets::Test::Vsi ? pointUnit
                                                                   : Text(sheet.altitudeUnitName);
    // Both arms are members of the same type, so this refers into the row without copying. An
    // airspeed point is set by total pressure, every other by the row's pressure.
    const std::optional<sheets::Pressures>& shown = airspeed ? row->totalPressure : row->pressure;
    if (shown) {
        m_pressureToSet->setText(Text(shown->set) + QLatin1Char(' ') + unit);
        if (airspeed) {
            // An airspeed row with a total pressure must also have its impact pressure, and the
            // sheet its static pressure: both are dereferenced here without a check.
            detail += QStringLiteral("\nTotal pressure to set; impact ") +
                      Text(row->pressure->set) + QStringLiteral(", static ") +
                      Text(sheet.staticPressure->set) + QLatin1Char(' ') + unit;
        } else if (overspeed && row->totalPressure) {
            detail += QStringLiteral("\nStatic pressure to set at the warning limit; total ") +
                      Text(row->totalPressure->set) + QLatin1Char(' ') + unit;
        } else {
            // The large figure is the pressure to set, which is held apart from the target, so the
            // target is given here as well.
            detail += QStringLiteral("\nTarget ") + Text(shown->target) + QLatin1Char(' ') + unit;
        }
    } else if (key->test == sheets::Test::Vsi && sheet.airspeedAltitudeFeet) {
        // No pressure stands still for a rate: the static side moves through the altitude.
        m_pressureToSet->setText(QStringLiteral("\u2014"));
        detail += QStringLiteral("\nThe rate held through ") +
                  Text(sheets::FigureText(*sheet.airspeedAltitudeFeet)) + QLatin1Char(' ') +
                  Text(sheet.altitudeUnitName);
    } else {
        // Reached when the row has no pressure to show and the test is not a rate with a known
        // altitude.
        m_pressureToSet->setText(QStringLiteral("\u2014"));
        detail += QStringLiteral("\nAt atmospheric pressure");
    }
    // A leak's limit is one-sided: a loss may be any size below it, never one above.
    // The warning's limit is one-sided too: it must sound at or below it.
    detail += (key->test == sheets::Test::Leak ? QStringLiteral("\nAllowed at most ")
               : overspeed                     ? QStringLiteral("\nWarning at most ")
                                               : QStringLiteral("\nTolerance \u00b1")) +
              Text(sheets::LimitText(tolerance)) + QLatin1Char(' ') + toleranceUnit;
    m_pointDetail->setText(detail);
    // Read back from the label, so this must follow the branches above, each of which sets its
    // text.
    m_pressureToSet->setAccessibleName(QStringLiteral("Pressure to set: ") +
                                       m_pressureToSet->text());
    m_pointDetail->setAccessibleName(detail);
}

} // namespace ui
