// The replay command: the windows' logic without a window. Steps read one per line (typing into
// a parameter box and leaving it, a click on a unit label, a click on the Mach-mode button, the
// delta window opened, typed into, closed) run the same core operations as the windows, and each
// is answered with their state as one JSON line.
#pragma once

#include "core/session.h"

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace cli {

struct Invocation;

// Exit status of a replay that met a line it could not read as a step.
inline constexpr int MalformedStepStatus = 2;

// The six box texts as the boxes hold them, the three unit names (pressure, altitude, airspeed)
// and the Mach-mode caption, in that member order.
nlohmann::ordered_json MainWindowJson(const core::Session& session);

// The delta window's six box texts, whether its airspeed input is enabled, and the message the
// step just run gave (null for none).
nlohmann::ordered_json DeltaWindowJson(const core::DeltaTexts& texts,
                                       const std::optional<std::string>& message);

// Starts the calculator, prints its state, then runs and answers the steps of in until the end.
// A malformed line, or a delta step while the delta window is closed, is named on err and ends
// the run with MalformedStepStatus; every line before it has been answered. Returns 0 otherwise.
int Replay(std::istream& in, std::ostream& out, std::ostream& err);

// Registers "replay" on app; its run is Replay on the program's streams.
void AddReplayCommand(CLI::App& app, Invocation& invocation);

} // namespace cli
