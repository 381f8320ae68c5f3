// Values the window holds at its limits, said rather than hidden. After a value is typed into a
// box, what the box shows is compared with what was typed and with the box's limits; a value
// the box did not take gives a note naming where it came from, the value given and the value
// used ("--altitude 130000 is beyond the window's limit; held at 120000 ft").
#pragma once

#include "core/session.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The note for typed, just typed into index's box of session as its last edit, or nothing when
// the box took it. name is the option or argument that gave it ("--altitude", "REF"). Units
// are named as the command line names them.
std::optional<std::string> HeldNote(const core::Session& session, core::ParamIndex index,
                                    std::string_view name, std::string_view typed);

// text typed into index's box and the box left, as Session::Type, with HeldNote's note, if
// any, added to notes.
void TypeNoting(core::Session& session, core::ParamIndex index, std::string_view name,
                std::string_view text, std::vector<std::string>& notes);

// One note for all the rows of a table: how many were held, and the first of them.
class HeldRows
{
public:
    // row is the session after its value typed was typed into index's box.
    void Check(const core::Session& row, core::ParamIndex index, std::string_view typed);
    std::optional<std::string> Note() const;

private:
    std::size_t m_count = 0;
    std::string m_first; // "125000, held at 120000 ft"
};

} // namespace cli
