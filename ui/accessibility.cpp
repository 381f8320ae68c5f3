/*
 * Gives controls the names and descriptions that assistive technology reads aloud. Unit
 * abbreviations and parameter indices are turned into words, DescribeQuantity and
 * DescribeUnitLabel join these into phrases, and DescribeControl sets the result on the widget.
 */
#include "ui/accessibility.h"

#include "core/calc_state.h"

#include <QWidget>

#include <array>

namespace ui {

namespace {

struct UnitWords
{
    const char16_t* shown;
    const char16_t* spoken;
};

// Every name of the unit tables. Matched without regard to case, since the delta window's design
// caption writes "Kts" where the tables write "kts".
constexpr std::array<UnitWords, 9> UnitsInWords = {{
    {u"inHg", u"inches of mercury"},
    {u"P.S.I.", u"pounds per square inch"},
    {u"h.Pa", u"hectopascals"},
    {u"mmHg", u"millimetres of mercury"},
    {u"feet", u"feet"},
    {u"meters", u"metres"},
    {u"kts", u"knots"},
    {u"Km/h", u"kilometres per hour"},
    {u"mph", u"miles per hour"},
}};

// Indexed by parameter number, so the order must stay that of the core's parameters.
constexpr std::array<const char16_t*, core::ParamCount> ParametersInWords = {
    u"Static pressure", u"Impact pressure", u"Total pressure",
    u"Altitude",        u"Airspeed",        u"Mach number",
};

} // namespace

// "Kts" and "kts" both give "knots". A name outside the table comes back unchanged, so an empty
// one stays empty, which DescribeQuantity relies on.
QString SpokenUnit(const std::string& unitName)
{
    const QString shown = QString::fromStdString(unitName);
    for (const UnitWords& unit : UnitsInWords) {
        if (shown.compare(QString::fromUtf16(unit.shown), Qt::CaseInsensitive) == 0) {
            return QString::fromUtf16(unit.spoken);
        }
    }
    return shown;
}

// An index out of range gives an empty string instead of reading past the table.
QString SpokenParameter(int index)
{
    if (index < 0 || index >= core::ParamCount) {
        return QString();
    }
    return QString::fromUtf16(ParametersInWords[static_cast<std::size_t>(index)]);
}

// "Altitude" with "feet" is named "Altitude, feet" and described as "Altitude in feet; " plus the
// use. Without a unit both leave it out, so no stray comma or "in" is read.
void DescribeQuantity(QWidget* control, const QString& quantity, const std::string& unitName,
                      const QString& use)
{
    const QString unit = SpokenUnit(unitName);
    if (unit.isEmpty()) {
        DescribeControl(control, quantity, quantity + QStringLiteral("; ") + use);
        return;
    }
    DescribeControl(control, quantity + QStringLiteral(", ") + unit,
                    quantity + QStringLiteral(" in ") + unit + QStringLiteral("; ") + use);
}

void DescribeUnitLabel(QWidget* label, const QString& quantity, const std::string& unitName,
                       const QString& use)
{
    DescribeControl(label, quantity + QStringLiteral(" unit: ") + SpokenUnit(unitName), use);
}

void DescribeControl(QWidget* control, const QString& name, const QString& description)
{
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

} // namespace ui
