// What a screen reader announces for the controls of both windows. The windows show terse texts
// ("Pstat", "inHg", "MA=>KN") that read badly aloud, so every box, button and unit label carries a
// name and a description in words, built from its label and its unit: "Altitude, feet". The
// texts on screen are never touched.
#pragma once

#include "core/calc_state.h"

#include <QString>

#include <string>

class QWidget;

namespace ui {

// A unit as the unit labels show it, in words: "kts" is "knots", "h.Pa" is "hectopascals".
// A name not in the tables is read as it is shown.
QString SpokenUnit(const std::string& unitName);

// The parameter of a ParamIndex in words: "Static pressure" for Pstat, "Mach number" for MachNo.
QString SpokenParameter(core::ParamIndex index);

// A control that holds a quantity in a unit: named "Altitude, feet" (the quantity alone when the
// unit name is empty, as for the Mach number) and described as "Altitude in feet; " + use.
void DescribeQuantity(QWidget* control, const QString& quantity, const std::string& unitName,
                      const QString& use);

// A unit label: named "Altitude unit: feet" and described by what it does.
void DescribeUnitLabel(QWidget* label, const QString& quantity, const std::string& unitName,
                       const QString& use);

// Any other control: a button whose caption or picture says little when read aloud.
void DescribeControl(QWidget* control, const QString& name, const QString& description);

} // namespace ui
