#include "records/archive.h"

#include <cstdlib>
#include <utility>

namespace records {

namespace {

// Where the passwords of a PostgreSQL URL lie: the user part's (user:PASSWORD@host) and any
// password= parameter's, as (start, length).
std::vector<std::pair<std::size_t, std::size_t>> PasswordSpans(std::string_view location)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    if (!IsPostgresLocation(location)) {
        return spans;
    }
    const std::size_t authority = location.find("://") + 3;
    const std::size_t end = location.find_first_of("/?#", authority);
    const std::size_t at =
        location.rfind('@', end == std::string_view::npos ? location.size() : end);
    if (at != std::string_view::npos && at >= authority) {
        const std::size_t colon = location.find(':', authority);
        if (colon != std::string_view::npos && colon < at) {
            spans.emplace_back(colon + 1, at - colon - 1);
        }
    }
    constexpr std::string_view key = "password=";
    for (std::size_t from = location.find('?'); from != std::string_view::npos;) {
        const std::size_t found = location.find(key, from);
        if (found == std::string_view::npos) {
            break;
        }
        if (location[found - 1] == '?' || location[found - 1] == '&') {
            const std::size_t value = found + key.size();
            const std::size_t valueEnd = location.find_first_of("&#", value);
            spans.emplace_back(
                value, (valueEnd == std::string_view::npos ? location.size() : valueEnd) - value);
        }
        from = found + key.size();
    }
    return spans;
}

} // namespace

std::string OneLine(std::string_view message)
{
    std::string line(message);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = ' ';
        }
    }
    return line;
}

bool IsPostgresLocation(std::string_view location)
{
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string Redacted(std::string_view location)
{
    std::string text(location);
    const auto spans = PasswordSpans(location);
    // From the last, so that the earlier spans keep their places.
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        text.replace(span->first, span->second, "***");
    }
    return text;
}

std::string WithoutPasswords(std::string message, std::string_view location)
{
    for (const auto& [start, length] : PasswordSpans(location)) {
        const std::string password(location.substr(start, length));
        if (password.empty()) {
            continue;
        }
        for (std::size_t at = message.find(password); at != std::string::npos;
             at = message.find(password, at + 3)) {
            message.replace(at, password.size(), "***");
        }
    }
    return message;
}

std::string DefaultLocation()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string folder;
    if (dataHome != nullptr && dataHome[0] == '/') {
        folder = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home != nullptr ? home : ".") + "/.local/share";
    }
    return folder + "/velmora/records.sqlite";
}

std::unique_ptr<Archive> OpenArchive(const std::string& location, bool create)
{
    if (IsPostgresLocation(location)) {
        return OpenPostgresArchive(location);
    }
    return OpenSqliteArchive(location, create);
}

} // namespace records
