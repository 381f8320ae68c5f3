// The headers of the controller's commands: a pattern of nodes in the manual's notation, the
// keywords of a command as received, and the match of one against the other, long or short
// forms, optional nodes left out and a numeric suffix where the node takes one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simulator {

std::string Upper(std::string_view text);

// One node of a command's header: its long form ("SOURce", the upper-case part is the short
// form), whether it may be left out, and whether it takes a numeric suffix (module or index).
struct Node
{
    std::string longForm;
    std::string shortForm;
    bool optional = false;
    bool suffix = false;
};

// "SOURce#:[PRESsure]:VENT": nodes split at ':', "[...]" optional, '#' a suffix.
std::vector<Node> Nodes(std::string_view pattern);

struct Keyword
{
    std::string name; // upper case
    std::optional<int> suffix;
};

// The header's keywords: letters, then an optional number suffix; nullopt for anything else.
std::optional<std::vector<Keyword>> Keywords(std::string_view header);

// keywords[k...] against nodes[n...]; fills matched (node index per keyword) on success.
bool Match(const std::vector<Keyword>& keywords, std::size_t k, const std::vector<Node>& nodes,
           std::size_t n, std::vector<std::size_t>& matched);

} // namespace simulator
