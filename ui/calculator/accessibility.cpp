/*
 * Turns quantities and short unit names into the accessible name and description of a widget.
 * SpokenUnit puts the shown unit into words, DescribeQuantity and DescribeUnitLabel build their
 * texts from its answer, and both end in DescribeControl, which alone writes to the widget.
 * Nothing is remembered, so a control must be described again after its unit changes.
 */
#include "ui/calculator/accessibility.h"

#include "core/units.h"

#include <QWidget>

#include <array>

namespace ui {

namespace {

// Indexed by core::ParamIndex, so the order must follow that enum.
constexpr std::array<const char16_t*, core::ParamCount> ParametersInWords = {
    u"Static pressure", u"Impact pressure", u"Total pressure",
    u"Altitude",        u"Airspeed",        u"Mach number",
};

} // namespace

QString SpokenUnit(const std::string& unitName)
{
    const std::optional<core::UnitRow> unit = core::UnitByShownName(unitName);
    if (!unit) {
        return QString::fromStdString(unitName);
    }
    return QString::fromLatin1(unit->spoken.data(), static_cast<qsizetype>(unit->spoken.size()));
}

QString SpokenParameter(core::ParamIndex index)
{
    return QString::fromUtf16(ParametersInWords[index]);
}

void DescribeQuantity(QWidget* control, const QString& quantity, const std::string& unitName,
                      const QString& use)
{
    const QString unit = SpokenUnit(unitName);
    // Without this branch a quantity with no unit would be read with a dangling comma and "in".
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
