/*
 * Builds the strings the controller commands print, either as sentences or as JSON, and keeps no
 * state between calls. StatusJson makes one module's object and StatusesJson joins such objects
 * into a document, which SetText and VentedText use for their JSON form. Their text form is one
 * line per module built on ModuleText and UnitText. HeldLine stands apart: it works out altitude
 * and airspeed from a pair of pressures. Set-points are matched to modules by index, so both lists
 * must be in the same order.
 */
#include "cli/controller_output.h"

#include "cli/output.h"
#include "core/number_text.h"

#include <algorithm>

namespace cli {

// Starts in lower case to fit mid-sentence. Functions that open a line with it overwrite the first
// character with a capital M, so the text must keep starting with that word.
std::string ModuleText(const controller::ModuleStatus& status)
{
    return "module " + std::to_string(status.module) + " (" +
           std::string(controller::RoleName(status.role)) + ")";
}

std::string UnitText(const controller::ModuleStatus& status)
{
    return status.unit ? std::string(controller::RowOf(*status.unit).option) : status.unitName;
}

std::string JsonFigure(const std::string& text)
{
    // An empty result becomes the bare word null, so text that is no number still leaves the JSON
    // parseable.
    const std::optional<std::string> number = JsonNumber(text);
    return number ? *number : "null";
}

std::string StatusJson(const controller::ModuleStatus& status,
                       const std::optional<std::string>& setPoint)
{
    std::string text = "{\"module\": " + std::to_string(status.module) +
                       ", \"role\": " + JsonString(std::string(controller::RoleName(status.role)));
    // Without a set-point the key is left out altogether; a set-point that does not convert
    // appears as null instead.
    if (setPoint) {
        text += ", \"setPoint\": " + JsonFigure(*setPoint);
    }
    return text + ", \"pressure\": " + JsonFigure(status.reading.pressureText) +
           ", \"unit\": " + JsonString(UnitText(status)) +
           ", \"inLimits\": " + (status.reading.inLimits ? "true" : "false") +
           ", \"control\": " + (status.controlling ? "true" : "false") + "}";
}

std::string StatusesJson(const std::vector<controller::ModuleStatus>& statuses,
                         const std::vector<std::optional<std::string>>& setPoints,
                         const std::string& extra)
{
    std::string text = "{\n  \"modules\": [";
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        // The separator goes before each object, so no comma trails the last one and an empty list
        // still closes properly. A set-point list shorter than the module list counts as no
        // set-point for the rest.
        text += std::string(i == 0 ? "\n    " : ",\n    ") +
                StatusJson(statuses[i], i < setPoints.size() ? setPoints[i] : std::nullopt);
    }
    // The extra text is inserted as it stands, so it must bring its own leading comma, as
    // SetText's does.
    return text + "\n  ]" + extra + "\n}\n";
}

std::string StatusText(const controller::ModuleStatus& status)
{
    std::string module = ModuleText(status);
    module[0] = 'M';
    return module + ": " + status.reading.pressureText + " " + UnitText(status) + ", control " +
           (status.controlling ? "on" : "off") + ", " +
           (status.reading.inLimits ? "in limits" : "not in limits") + "\n";
}

std::string SetText(const controller::SetOutcome& outcome,
                    const std::vector<std::optional<std::string>>& setPoints, bool json)
{
    const bool stopped = outcome.outcome == controller::WaitOutcome::Stopped;
    if (json) {
        return StatusesJson(outcome.modules, setPoints,
                            std::string(",\n  \"stopped\": ") + (stopped ? "true" : "false"));
    }
    std::string text;
    for (std::size_t i = 0; i < outcome.modules.size(); ++i) {
        const controller::ModuleStatus& status = outcome.modules[i];
        std::string module = ModuleText(status);
        module[0] = 'M';
        text += module + ": ";
        // With a set-point the line reads "Module 1 (static): set 29.92 inHg, measured 29.92 inHg,
        // in limits"; without one it goes straight to "measured".
        if (i < setPoints.size() && setPoints[i]) {
            text += "set " + *setPoints[i] + " " + UnitText(status) + ", ";
        }
        text += "measured " + status.reading.pressureText + " " + UnitText(status) + ", " +
                (status.reading.inLimits ? "in limits" : "not in limits") + "\n";
    }
    return text;
}

std::string HeldLine(const controller::Progress& seen, controller::PressureUnit unit, bool json)
{
    const controller::PitotStatic& pair = seen.pair;
    const double impact = pair.pitotPressure - pair.staticPressure;
    const std::string unitName(controller::RowOf(unit).option);
    const std::string feet =
        core::FixedText(controller::PressureAltitudeFeet(unit, pair.staticPressure), 0);
    // At rest the pitot reading can fall just under the static one: 29.91 against 29.92 gives
    // -0.01, which is raised to 0 before the airspeed is worked out.
    const std::string knots =
        core::FixedText(controller::AirspeedKnots(unit, std::max(impact, 0.0)), 0);
    // Feeds only the closing warning of the text line, which appears when either side is out; the
    // JSON carries the two flags separately.
    const bool inLimits = seen.staticInLimits && seen.pitotInLimits;
    if (json) {
        return "{\"elapsed\": " + JsonFigure(core::FixedText(seen.elapsed.count(), 1)) +
               ", \"static\": " + JsonFigure(core::FixedText(pair.staticPressure, 4)) +
               ", \"pitot\": " + JsonFigure(core::FixedText(pair.pitotPressure, 4)) +
               ", \"unit\": " + JsonString(unitName) + ", \"altitude\": " + JsonFigure(feet) +
               ", \"airspeed\": " + JsonFigure(knots) +
               ", \"staticInLimits\": " + (seen.staticInLimits ? "true" : "false") +
               ", \"pitotInLimits\": " + (seen.pitotInLimits ? "true" : "false") + "}\n";
    }
    return "Held: static " + core::FixedText(pair.staticPressure, 4) + " " + unitName +
           (seen.staticInLimits ? " in limits" : " not in limits") + ", pitot " +
           core::FixedText(pair.pitotPressure, 4) + " " + unitName +
           (seen.pitotInLimits ? " in limits" : " not in limits") + "; " + feet + " ft, " + knots +
           " kt" + (inLimits ? "" : "; NOT IN LIMITS") + "\n";
}

std::string VentedText(const std::vector<controller::ModuleStatus>& statuses, bool json)
{
    if (json) {
        // The empty set-point list means that no module object gets a setPoint key.
        return StatusesJson(statuses, {});
    }
    std::string text;
    for (const controller::ModuleStatus& status : statuses) {
        std::string module = ModuleText(status);
        module[0] = 'M';
        text += module + ": vented, " + status.reading.pressureText + " " + UnitText(status) + "\n";
    }
    return text;
}

} // namespace cli
