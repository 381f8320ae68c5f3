/*
 * Matches a received command header against a pattern of nodes. Nodes and Keywords each split
 * their text at ':', and Match pairs the two lists by backtracking over optional nodes. Names are
 * put in upper case on both sides, so case does not matter. Match compares names only; the matched
 * indexes let a caller check suffixes against their nodes.
 */
#include "simulator/command_header.h"

#include <cctype>

namespace simulator {

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

std::vector<Node> Nodes(std::string_view pattern)
{
    std::vector<Node> nodes;
    std::size_t start = 0;
    // Runs up to and including the size, so that the piece after the last ':' is taken even when
    // empty; start then becomes size + 1 and ends the loop.
    while (start <= pattern.size()) {
        std::size_t end = pattern.find(':', start);
        if (end == std::string_view::npos) {
            end = pattern.size();
        }
        std::string_view text = pattern.substr(start, end - start);
        Node node;
        if (!text.empty() && text.front() == '[') {
            node.optional = true;
            text = text.substr(1, text.size() - 2);
        }
        if (!text.empty() && text.back() == '#') {
            node.suffix = true;
            text.remove_suffix(1);
        }
        node.longForm = Upper(text);
        // Stops at the first character that is not a capital, '*' or '?': "SOURce" gives SOUR,
        // while "*IDN?" is kept whole.
        for (char c : text) {
            if (std::isupper(static_cast<unsigned char>(c)) == 0 && c != '*' && c != '?') {
                break;
            }
            node.shortForm += c;
        }
        nodes.push_back(node);
        start = end + 1;
    }
    return nodes;
}

bool Match(const std::vector<Keyword>& keywords, std::size_t k, const std::vector<Node>& nodes,
           std::size_t n, std::vector<std::size_t>& matched)
{
    // Running out of nodes is a match only if no keyword is left over.
    if (n == nodes.size()) {
        return k == keywords.size();
    }
    const Node& node = nodes[n];
    if (k < keywords.size() &&
        (keywords[k].name == node.longForm || keywords[k].name == node.shortForm)) {
        matched.push_back(n);
        if (Match(keywords, k + 1, nodes, n + 1, matched)) {
            return true;
        }
        // Undoes the pairing so that a failed attempt leaves no index behind; an optional node is
        // then tried as left out.
        matched.pop_back();
    }
    return node.optional && Match(keywords, k, nodes, n + 1, matched);
}

std::optional<std::vector<Keyword>> Keywords(std::string_view header)
{
    std::vector<Keyword> keywords;
    // A header starting with '*' stays one keyword, with no splitting or check of its characters.
    if (!header.empty() && header.front() == '*') {
        keywords.push_back({Upper(header), std::nullopt});
        return keywords;
    }
    if (!header.empty() && header.front() == ':') {
        header.remove_prefix(1);
    }
    std::size_t start = 0;
    while (start <= header.size()) {
        std::size_t end = header.find(':', start);
        if (end == std::string_view::npos) {
            end = header.size();
        }
        const std::string_view word = header.substr(start, end - start);
        std::size_t letters = 0;
        while (letters < word.size() && std::isalpha(static_cast<unsigned char>(word[letters]))) {
            ++letters;
        }
        const std::string_view digits = word.substr(letters);
        // At most three digits keeps stoi in range. "SOUR12" gives SOUR and 12; "SOUR1A", an empty
        // word as in "A::B", and a trailing '?' are refused.
        if (letters == 0 || digits.size() > 3 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        Keyword keyword{Upper(word.substr(0, letters)), std::nullopt};
        if (!digits.empty()) {
            keyword.suffix = std::stoi(std::string(digits));
        }
        keywords.push_back(keyword);
        start = end + 1;
    }
    return keywords;
}

} // namespace simulator
