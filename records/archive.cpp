/*
 * Turns the text that names an archive into an opened back end, and keeps passwords out of the
 * messages about it. ChosenLocation settles the text, and OpenArchive has it checked before it
 * picks PostgreSQL or SQLite from its form alone. PasswordSpans finds where the passwords stand;
 * CheckLocation, Redacted and WithoutPasswords all build on its spans, so a new way of writing a
 * password has to be taught there. Nothing is kept between calls, and the environment is read only
 * when no location was given or the default is asked for.
 */
#include "records/archive.h"

#include "core/number_text.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace records {

namespace {

// These character tests use fixed ASCII sets, so the locale does not change how a location is
// read, and a byte of a UTF-8 character matches none of them.
bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool Letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool Digit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of a URL scheme and its colon at the start of text ("postgresql:" gives 11), or 0.
std::size_t SchemeLength(std::string_view text)
{
    if (text.empty() || !Letter(text[0])) {
        return 0;
    }
    // The colon must come straight after the scheme's characters: "a/b:c" stops at the '/' and
    // gives 0, and "./a:b" has already failed at its first character.
    std::size_t at = 1;
    while (at < text.size() && (Letter(text[at]) || Digit(text[at]) || text[at] == '+' ||
                                text[at] == '-' || text[at] == '.')) {
        ++at;
    }
    return at < text.size() && text[at] == ':' ? at + 1 : 0;
}

// The length of "postgresql://" or "postgres://", in any case, at the start of location, or 0.
std::size_t PostgresPrefix(std::string_view location)
{
    // Thirteen characters hold the longer of the two prefixes, and substr simply gives fewer when
    // the location is shorter.
    const std::string start = core::AsciiLower(location.substr(0, 13));
    if (start.starts_with("postgresql://")) {
        return 13;
    }
    return start.starts_with("postgres://") ? 11 : 0;
}

// A connection string of keyword = value pairs: it starts with a keyword and its '='.
bool IsKeywordValue(std::string_view location)
{
    std::size_t at = 0;
    while (at < location.size() && Blank(location[at])) {
        ++at;
    }
    const std::size_t keyword = at;
    while (at < location.size() && (Letter(location[at]) || location[at] == '_')) {
        ++at;
    }
    // A path starting with '.' or '/' has no keyword here, so ./a=b.sqlite stays a file while
    // a=b.sqlite is taken for a connection string.
    if (at == keyword) {
        return false;
    }
    while (at < location.size() && Blank(location[at])) {
        ++at;
    }
    return at < location.size() && location[at] == '=';
}

// Counted in bytes from the start of the location, so that the stretch can be cut out or replaced
// there.
struct Span
{
    std::size_t start;
    std::size_t length;
};

// The password values of a keyword = value string: a value is quoted ('...', with \' and \\)
// or runs to the next blank.
std::vector<Span> KeywordPasswordSpans(std::string_view text)
{
    std::vector<Span> spans;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && Blank(text[at])) {
            ++at;
        }
        const std::size_t keyStart = at;
        while (at < text.size() && text[at] != '=' && !Blank(text[at])) {
            ++at;
        }
        const std::string key = core::AsciiLower(text.substr(keyStart, at - keyStart));
        while (at < text.size() && Blank(text[at])) {
            ++at;
        }
        if (at < text.size() && text[at] == '=') {
            ++at;
        }
        while (at < text.size() && Blank(text[at])) {
            ++at;
        }
        const std::size_t valueStart = at;
        if (at < text.size() && text[at] == '\'') {
            // A backslash takes the next character with it, so \' does not end the value. At the
            // end of the text that step can run past it, which the min below brings back. The span
            // keeps both quotes: password='a b' gives start 9 and length 5.
            for (++at; at < text.size() && text[at] != '\''; ++at) {
                if (text[at] == '\\') {
                    ++at;
                }
            }
            at = std::min(at + 1, text.size());
        } else {
            for (; at < text.size() && !Blank(text[at]); ++at) {
                if (text[at] == '\\') {
                    ++at;
                }
            }
            at = std::min(at, text.size());
        }
        // A password= with nothing after it leaves no span, as there is nothing to hide.
        if (key == "password" && at > valueStart) {
            spans.push_back({valueStart, at - valueStart});
        }
        if (at == keyStart) {
            ++at;
        }
    }
    return spans;
}

// The passwords of a PostgreSQL URL: the user part's (user:PASSWORD@host), taken to the last
// '@' so that one holding '@' is hidden whole, and any password= parameter's.
std::vector<Span> UrlPasswordSpans(std::string_view location, std::size_t authority)
{
    std::vector<Span> spans;
    const std::size_t firstAt = location.find('@', authority);
    const std::size_t colon = location.find(':', authority);
    if (firstAt != std::string_view::npos && colon != std::string_view::npos && colon < firstAt) {
        spans.push_back({colon + 1, location.rfind('@') - colon - 1});
    }
    constexpr std::string_view key = "password=";
    // Positions found in this copy are used on location itself, so lowering must keep the length.
    const std::string lower = core::AsciiLower(location);
    for (std::size_t from = lower.find('?', authority); from != std::string::npos;) {
        const std::size_t found = lower.find(key, from);
        if (found == std::string::npos) {
            break;
        }
        // The key counts only where a parameter begins. The search started at the '?', so there is
        // a character before found.
        if (lower[found - 1] == '?' || lower[found - 1] == '&') {
            const std::size_t value = found + key.size();
            const std::size_t valueEnd = lower.find('&', value);
            spans.push_back(
                {value, (valueEnd == std::string::npos ? lower.size() : valueEnd) - value});
        }
        from = found + key.size();
    }
    // Overlapping spans (a user part taken to an '@' in the query) become one.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    std::vector<Span> merged;
    for (const Span& span : spans) {
        if (!merged.empty() && span.start <= merged.back().start + merged.back().length) {
            merged.back().length =
                std::max(merged.back().start + merged.back().length, span.start + span.length) -
                merged.back().start;
        } else {
            merged.push_back(span);
        }
    }
    return merged;
}

// A file path has no spans, so Redacted and WithoutPasswords give their text back unchanged for
// it.
std::vector<Span> PasswordSpans(std::string_view location)
{
    if (const std::size_t prefix = PostgresPrefix(location)) {
        return UrlPasswordSpans(location, prefix);
    }
    if (IsKeywordValue(location)) {
        return KeywordPasswordSpans(location);
    }
    return {};
}

// Gives -1 for a character that is no hex digit, which PercentDecoded tests before it computes
// with the value.
int HexValue(char c)
{
    if (Digit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// %XX decoded, as the client library reads a URL's password.
std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // %2F becomes 2 * 16 + 15 = 47, a '/'. A '%' without two hex digits after it is kept as it
        // stands.
        if (text[at] == '%' && at + 2 < text.size() && HexValue(text[at + 1]) >= 0 &&
            HexValue(text[at + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[at + 1]) * 16 + HexValue(text[at + 2]));
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

// A quoted or escaped keyword value as the client library reads it.
std::string Unquoted(std::string_view text)
{
    if (!text.empty() && text.front() == '\'') {
        text.remove_prefix(1);
        if (!text.empty() && text.back() == '\'') {
            text.remove_suffix(1);
        }
    }
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The backslash is dropped and the character after it kept, even another backslash. One at
        // the very end has nothing to escape and stays.
        if (text[at] == '\\' && at + 1 < text.size()) {
            ++at;
        }
        plain += text[at];
    }
    return plain;
}

} // namespace

std::string OneLine(std::string_view message)
{
    std::string line(message);
    for (char& c : line) {
        // Without the cast, the bytes of UTF-8 characters would be negative where char is signed,
        // and would be blanked as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = ' ';
        }
    }
    return line;
}

bool IsPostgresLocation(std::string_view location)
{
    return PostgresPrefix(location) != 0 || IsKeywordValue(location);
}

void CheckLocation(std::string_view location)
{
    if (IsPostgresLocation(location)) {
        const std::size_t prefix = PostgresPrefix(location);
        for (const Span& span : PasswordSpans(location)) {
            // The client library ends the user part at the first '@' or '/', and the rest of
            // the password would be taken for the host and shown in its messages.
            const std::string_view password = location.substr(span.start, span.length);
            // A prefix of 0 means a keyword string, where these characters have no special meaning
            // and the password may hold them.
            if (prefix != 0 && password.find_first_of("/?#@") != std::string_view::npos) {
                throw ArchiveError("the password in the archive URL " + Redacted(location) +
                                   " holds a character a URL does not carry as it is (/ ? # @): "
                                   "write it percent-encoded (%2F %3F %23 %40), or keep it in "
                                   "~/.pgpass");
            }
        }
        return;
    }
    // Only the scheme is quoted in the message, since the rest of a mistyped URL may hold a
    // password.
    if (const std::size_t scheme = SchemeLength(location)) {
        throw ArchiveError("the archive \"" + std::string(location.substr(0, scheme)) +
                           "...\" is neither an SQLite file nor a PostgreSQL database: give a "
                           "file's path (./NAME for a name holding ':'), a postgresql:// URL "
                           "or a connection string of keyword=value pairs");
    }
}

std::string Redacted(std::string_view location)
{
    std::string text(location);
    const auto spans = PasswordSpans(location);
    // From the last, so that the earlier spans keep their places.
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        text.replace(span->start, span->length, "***");
    }
    return text;
}

std::string WithoutPasswords(std::string message, std::string_view location)
{
    const bool url = PostgresPrefix(location) != 0;
    for (const Span& span : PasswordSpans(location)) {
        const std::string_view raw = location.substr(span.start, span.length);
        // As written, and as the client library read it, which its messages may quote.
        for (const std::string& password :
             {std::string(raw), url ? PercentDecoded(raw) : Unquoted(raw)}) {
            // An empty text is found at every position, so the loop below would insert stars
            // without end.
            if (password.empty()) {
                continue;
            }
            // The search goes on behind the three stars just written; from the same place, a
            // password of "*" would be found in them again and again.
            for (std::size_t at = message.find(password); at != std::string::npos;
                 at = message.find(password, at + 3)) {
                message.replace(at, password.size(), "***");
            }
        }
    }
    return message;
}

std::string ClientLocation(std::string_view location)
{
    std::string text(location);
    const std::size_t prefix = PostgresPrefix(location);
    // The client library knows the scheme in small letters only.
    return core::AsciiLower(text.substr(0, prefix)) + text.substr(prefix);
}

std::string ChosenLocation(const std::string& given)
{
    if (!given.empty()) {
        return given;
    }
    // A variable that is set but empty counts as not set.
    const char* shared = std::getenv("VELMORA_ARCHIVE");
    return shared != nullptr && shared[0] != '\0' ? std::string(shared) : DefaultLocation();
}

std::string DefaultLocation()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string folder;
    // A relative XDG_DATA_HOME is passed over, as the records would otherwise move with the
    // working directory.
    if (dataHome != nullptr && dataHome[0] == '/') {
        folder = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        // Without HOME the folder falls back to one under the working directory.
        folder = std::string(home != nullptr ? home : ".") + "/.local/share";
    }
    return folder + "/velmora/records.sqlite";
}

std::unique_ptr<Archive> OpenArchive(const std::string& location, bool create,
                                     std::chrono::milliseconds wait)
{
    // This must run before a back end is picked: a slip such as postgresql:/host is no PostgreSQL
    // location and would go on as an SQLite path.
    CheckLocation(location);
    if (IsPostgresLocation(location)) {
        // create is not handed on here; it concerns SQLite files only.
        return OpenPostgresArchive(location, wait);
    }
    return OpenSqliteArchive(location, create, wait);
}

std::string LockedMessage(const std::string& location, std::chrono::milliseconds wait)
{
    // The cast drops fractions, so a wait of 500 ms gives 0 and is told in milliseconds, while
    // 60000 reads "60 s".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
    return location + ": another bench held the archive's lock for " +
           (seconds > 0 ? std::to_string(seconds) + " s" : std::to_string(wait.count()) + " ms") +
           "; nothing was stored: try again, or find what holds it";
}

} // namespace records
