// libFuzzer target over velmora-cli replay: any bytes as a script of steps, parsed and run on the
// session the windows use. Whatever the script, every answer line is JSON whose six box texts
// are seven columns, or the plain number text a unit click leaves in the boxes it does not
// recompute, and never a NaN or an infinity (nor are the delta window's computed boxes); a run
// ends either cleanly with every line answered, or at one refused line named on the error
// stream with the malformed-step status.
#include "cli/replay.h"
#include "core/number_text.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

bool NotANumber(std::string_view text)
{
    std::string lower;
    for (char c : text) {
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos;
}

void CheckBox(const nlohmann::json& box)
{
    Require(box.is_string());
    const std::string& text = box.get_ref<const std::string&>();
    Require(!NotANumber(text));
    if (text.size() != 7) {
        Require(core::NumberText(core::ParseNumber(text)) == text);
    }
}

// The delta window's reference and result boxes are written by the engine; its two inputs hold
// what was typed, which may be anything.
void CheckDelta(const nlohmann::json& delta)
{
    for (const char* computed : {"feet0", "feet2", "knots0", "knots2"}) {
        Require(delta.contains(computed) && delta[computed].is_string());
        Require(!NotANumber(delta[computed].get_ref<const std::string&>()));
    }
}

// The number of answer lines; each is checked on the way.
long CheckAnswers(const std::string& out)
{
    std::istringstream lines(out);
    std::string line;
    long count = 0;
    while (std::getline(lines, line)) {
        const nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
        Require(answer.is_object() && answer.contains("parm"));
        const nlohmann::json& parm = answer["parm"];
        Require(parm.is_array() && parm.size() == 6);
        for (const nlohmann::json& box : parm) {
            CheckBox(box);
        }
        if (answer.contains("delta")) {
            CheckDelta(answer["delta"]);
        }
        ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::Replay(in, out, err);

    const long answers = CheckAnswers(out.str());
    Require(answers >= 1); // the state after start-up comes first, whatever follows
    const std::string fault = err.str();
    if (status == 0) {
        Require(fault.empty());
        return 0;
    }
    Require(status == cli::MalformedStepStatus);
    // One line naming the refused step: the one after the last answered.
    const std::string named =
        "velmora-cli replay: line " + std::to_string(answers) + ": "; // answers - 1 steps ran
    Require(fault.starts_with(named) && fault.size() > named.size());
    Require(fault.find('\n') == fault.size() - 1);
    return 0;
}
