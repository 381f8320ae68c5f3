// What the controller commands print: a module's state, a set's outcome, a held line, a vent's
// result, as text or JSON. Formatting only; every figure comes from the driver.
#pragma once

#include "controller/controller.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

// "module 1 (static)"
std::string ModuleText(const controller::ModuleStatus& status);
// The module's unit as Velmora names it, or the controller's name for one it does not convert.
std::string UnitText(const controller::ModuleStatus& status);
// A number as JSON, or null.
std::string JsonFigure(const std::string& text);
std::string StatusJson(const controller::ModuleStatus& status,
                       const std::optional<std::string>& setPoint);
// {"modules": [...]} with extra members after the list.
std::string StatusesJson(const std::vector<controller::ModuleStatus>& statuses,
                         const std::vector<std::optional<std::string>>& setPoints,
                         const std::string& extra = {});
// "Module 1 (static): 29.92 inHg, control off, not in limits"
std::string StatusText(const controller::ModuleStatus& status);
// Each module set, with its set-point as typed, measured and in limits.
std::string SetText(const controller::SetOutcome& outcome,
                    const std::vector<std::optional<std::string>>& setPoints, bool json);
// One line a second while a set-point is held: both sides, the altitude and airspeed they stand
// for, and whether each is in limits.
std::string HeldLine(const controller::Progress& seen, controller::PressureUnit unit, bool json);
std::string VentedText(const std::vector<controller::ModuleStatus>& statuses, bool json);

} // namespace cli
