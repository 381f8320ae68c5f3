#include "cli/held.h"

#include "core/engine.h"
#include "core/number_text.h"
#include "core/units.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cli {

namespace {

// How far the value a box holds may lie from what its text shows: half a unit of the text's
// last decimal, and a little more for limits kept in single precision.
double Rounding(std::string_view text)
{
    const std::size_t point = text.find('.');
    const std::size_t decimals = point == std::string_view::npos ? 0 : text.size() - point - 1;
    return 0.505 * std::pow(10.0, -static_cast<double>(decimals));
}

// "120000 ft"; Mach has no unit.
std::string ShownWithUnit(const core::Session& session, core::ParamIndex index)
{
    std::string text = core::Trimmed(session.Text(index));
    if (const std::optional<core::UnitCategory> category = core::CategoryOf(index)) {
        text += ' ';
        text += core::SelectedUnit(session.State(), *category).option;
    }
    return text;
}

bool AtLimit(const core::Session& session, core::ParamIndex index)
{
    const core::EditLimits limits = core::LimitsOfEdit(index, session.Texts(), session.State());
    const double value = core::ParseNumber(session.Text(index));
    const double rounding = Rounding(session.Text(index));
    return std::fabs(value - limits.low) <= rounding || std::fabs(value - limits.high) <= rounding;
}

// Why a Mach edit ended at another Mach than the one it held the typed value to: the box that
// follows Mach was held at its limit, or (the altitude following at an airspeed of 0) no
// value of it gives that Mach.
std::string MachFollowerClause(const core::Session& session)
{
    const bool airspeedFollows = session.State().MachMode;
    const core::ParamIndex follower = airspeedFollows ? core::Airspeed : core::Altitude;
    const core::ParamIndex kept = airspeedFollows ? core::Altitude : core::Airspeed;
    const std::string followerName = airspeedFollows ? "airspeed" : "altitude";
    const std::string keptName = airspeedFollows ? "altitude" : "airspeed";
    if (AtLimit(session, follower)) {
        return ", with the " + followerName + " at its limit, " + ShownWithUnit(session, follower);
    }
    return ", as no " + followerName + " gives it at the " + keptName + " of " +
           ShownWithUnit(session, kept);
}

// What a held value was held at ("120000 ft"), or nothing when the box took the value.
std::optional<std::string> HeldAt(const core::Session& session, core::ParamIndex index,
                                  std::string_view typed)
{
    const double asked = core::ParseNumber(typed);
    const std::string& text = session.Text(index);
    const double shown = core::ParseNumber(text);
    const double rounding = Rounding(text);
    const core::EditLimits limits = core::LimitsOfEdit(index, session.Texts(), session.State());
    if (index == core::MachNo) {
        // A Mach the engine held the typed value to, but its follower could not give.
        const double held = core::HeldEdit(index, asked, session.Texts(), session.State());
        if (std::fabs(shown - held) > rounding) {
            return core::Trimmed(text) + MachFollowerClause(session);
        }
    }
    const bool beyond = asked < limits.low || asked > limits.high;
    // A value just past a limit that shows the same either way is no news.
    if (beyond && std::fabs(shown - asked) > rounding) {
        return ShownWithUnit(session, index);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> HeldNote(const core::Session& session, core::ParamIndex index,
                                    std::string_view name, std::string_view typed)
{
    const std::optional<std::string> heldAt = HeldAt(session, index, typed);
    if (!heldAt) {
        return std::nullopt;
    }
    return std::string(name) + " " + std::string(typed) +
           " is beyond the window's limit; held at " + *heldAt;
}

void TypeNoting(core::Session& session, core::ParamIndex index, std::string_view name,
                std::string_view text, std::vector<std::string>& notes)
{
    session.Type(index, text);
    if (std::optional<std::string> note = HeldNote(session, index, name, text)) {
        notes.push_back(std::move(*note));
    }
}

void HeldRows::Check(const core::Session& row, core::ParamIndex index, std::string_view typed)
{
    const std::optional<std::string> heldAt = HeldAt(row, index, typed);
    if (!heldAt) {
        return;
    }
    if (m_count == 0) {
        m_first = std::string(typed) + ", held at " + *heldAt;
    }
    ++m_count;
}

std::optional<std::string> HeldRows::Note() const
{
    if (m_count == 0) {
        return std::nullopt;
    }
    if (m_count == 1) {
        return "1 row is beyond the window's limit: " + m_first;
    }
    return std::to_string(m_count) + " rows are beyond the window's limit; the first: " + m_first;
}

} // namespace cli
