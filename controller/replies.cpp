/*
 * Takes a reply apart in steps: the data is cut from its header, then split into fields or read as
 * a number, flag, whole number or quoted text. The value readers are strict, so a damaged reply
 * gives nullopt instead of a plausible wrong figure. Data and fields are views into the caller's
 * text, which must outlive them; quoted, error and printable texts are copies.
 */
#include "controller/replies.h"

#include "core/number_text.h"

#include <charconv>
#include <cmath>

namespace controller {

namespace {

std::string_view Trim(std::string_view text)
{
    // Only blanks and tabs go; a line ending left on a reply stays and makes the number and flag
    // readers refuse it.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<std::string_view> ReplyData(std::string_view reply)
{
    // A reply that begins with a blank has no header and is refused.
    const std::size_t blank = reply.find(' ');
    if (blank == std::string_view::npos || blank == 0) {
        return std::nullopt;
    }
    const std::string_view data = Trim(reply.substr(blank + 1));
    if (data.empty()) {
        return std::nullopt;
    }
    return data;
}

std::optional<double> ReplyNumber(std::string_view text)
{
    const std::string_view number = Trim(text);
    // The calculator's strict reading also takes grouping commas, which never stand in a reply.
    if (number.empty() || number.find_first_not_of("0123456789+-.eE") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<double> value = core::StrictNumber(number);
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= LargestReplyNumber) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> ReplyFlag(std::string_view text)
{
    const std::string_view flag = Trim(text);
    if (flag == "0" || flag == "1") {
        return flag == "1";
    }
    return std::nullopt;
}

std::optional<int> ReplyInteger(std::string_view text)
{
    const std::string_view number = Trim(text);
    const std::size_t start = number.size() > 0 && (number[0] == '-' || number[0] == '+') ? 1 : 0;
    const std::string_view digits = number.substr(start);
    // Nine digits at most fit a 32-bit int, so the conversion below cannot overflow and its result
    // needs no check. The sign is left out because from_chars takes no plus.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return number[0] == '-' ? -value : value;
}

std::vector<std::string_view> ReplyFields(std::string_view data)
{
    std::vector<std::string_view> fields;
    bool quoted = false;
    std::size_t start = 0;
    // Runs one step past the end to close the last field. Empty data therefore gives one empty
    // field, and 5,"a,b" gives two.
    for (std::size_t i = 0; i <= data.size(); ++i) {
        if (i == data.size() || (data[i] == ',' && !quoted)) {
            fields.push_back(Trim(data.substr(start, i - start)));
            start = i + 1;
        } else if (data[i] == '"') {
            quoted = !quoted;
        }
    }
    return fields;
}

std::optional<std::string> QuotedText(std::string_view field)
{
    const std::string_view text = Trim(field);
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        return std::nullopt;
    }
    const std::string_view inside = text.substr(1, text.size() - 2);
    // A quote inside the text, even a doubled one, makes the field unreadable.
    if (inside.find('"') != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(inside);
}

std::optional<ErrorEntry> ParseErrorEntry(std::string_view data)
{
    // Split at the first comma only, so the message may hold commas of its own.
    const std::size_t comma = data.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> code = ReplyInteger(data.substr(0, comma));
    if (!code) {
        return std::nullopt;
    }
    const std::string_view rest = Trim(data.substr(comma + 1));
    std::optional<std::string> text = QuotedText(rest);
    if (!text) {
        // A stray quote means a broken string, so the whole entry is refused; text without quotes
        // is taken as it stands, even when empty.
        if (rest.find('"') != std::string_view::npos) {
            return std::nullopt;
        }
        text = std::string(rest);
    }
    return ErrorEntry{*code, *text};
}

std::string Printable(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        // Bytes above 127 fail one of the two comparisons whether char is signed or not.
        shown += c >= ' ' && c <= '~' ? c : '?';
    }
    return shown;
}

} // namespace controller
