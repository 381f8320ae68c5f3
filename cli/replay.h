// The replay command: the main window's logic without a window. Steps read one per line (typing
// into a parameter box and leaving it, a click on a unit label, a click on the Mach-mode button)
// run the same core operations as the window, and each is answered with the window's state as
// one JSON line.
#pragma once

#include "core/calc_state.h"
#include "core/engine.h"

#include <iosfwd>
#include <nlohmann/json.hpp>

namespace CLI {
class App;
}

namespace cli {

// Exit status of a replay that met a line it could not read as a step.
inline constexpr int MalformedStepStatus = 2;

// The six box texts as the boxes hold them, the three unit names (pressure, altitude, airspeed)
// and the Mach-mode caption, in that member order.
nlohmann::ordered_json MainWindowJson(const core::ParamTexts& parm, const core::CalcState& state);

// Starts the calculator, prints its state, then runs and answers the steps of in until the end.
// A malformed line is named on err and ends the run with MalformedStepStatus; every line before
// it has been answered. Returns 0 otherwise.
int Replay(std::istream& in, std::ostream& out, std::ostream& err);

// Registers "replay" on app; its run leaves Replay's result in exitStatus.
void AddReplayCommand(CLI::App& app, int& exitStatus);

} // namespace cli
