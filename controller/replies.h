// Reading the controller's replies: "header, one space, data", numbers in any decimal form,
// comma-separated fields, quoted strings and error-queue entries. Pure functions; each gives
// nullopt for a text that does not read, and the driver makes that a garbled reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace controller {

// The data after the first blank. The header before it is the controller's own choice (it may
// add optional nodes or keep the query's spelling), so it is not checked. nullopt without a
// blank or data.
std::optional<std::string_view> ReplyData(std::string_view reply);

// A number as the controller writes one: an optional sign, digits with at most one point, an
// optional exponent, outer blanks allowed, nothing else; and finite, below LargestReplyNumber.
std::optional<double> ReplyNumber(std::string_view text);
// No pressure, rate or limit of the controller comes near this (its largest figure is the
// slew rate's 99999999); a larger one is a garbled number, not a figure to act on.
inline constexpr double LargestReplyNumber = 1e12;
// "0" or "1".
std::optional<bool> ReplyFlag(std::string_view text);
// A whole number, optionally signed.
std::optional<int> ReplyInteger(std::string_view text);

// The comma-separated fields of data, outer blanks trimmed; a comma inside double quotes is
// part of its field.
std::vector<std::string_view> ReplyFields(std::string_view data);
// The text inside a field's double quotes; nullopt when the field is not quoted.
std::optional<std::string> QuotedText(std::string_view field);

// One entry of the error queue: "0, No error" or "-222,\"Data out of range\"" (the quotes
// optional, a blank after the comma allowed).
struct ErrorEntry
{
    int code = 0;
    std::string text;
};
std::optional<ErrorEntry> ParseErrorEntry(std::string_view data);

// text with every byte outside printable ASCII shown as '?', for messages: a reply from a
// device on the wrong baud rate must not write control codes to the user's terminal.
std::string Printable(std::string_view text);

} // namespace controller
