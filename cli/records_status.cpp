// records status: one page for an inspector, the standing status of an aircraft or an
// instrument serial, in the table formats and as a printable page.
#include "cli/command.h"
#include "cli/records_parts.h"
#include "records/status.h"
#include "sheets/html_report.h"

namespace cli {

namespace {

// Takes the date from page.on, the day the status was worked out for, so the heading stays right
// when --on names another day than today.
std::string Heading(const records::StatusPage& page)
{
    return "Standing status of " + records::SubjectName(page.subject) + " on " + page.on;
}

// What an inspector must not miss, said once more under the table.
std::vector<std::string> Notices(const records::StatusPage& page)
{
    std::vector<std::string> notices;
    for (const records::StatusEntry& entry : page.entries) {
        const records::KeyFields& key = entry.item.record.key;
        // A leak or overspeed warning test names no instrument, an indicator tested loose no
        // aircraft: only what the record names is said.
        const std::string of = key.aircraft.empty() ? "serial " + key.instrumentSerial
                               : key.instrumentSerial.empty()
                                   ? key.aircraft
                                   : key.aircraft + ", serial " + key.instrumentSerial;
        const std::string what =
            key.kind + " test of " + of + " (record " + std::to_string(entry.item.record.id) + ")";
        // A failed test gets the failed notice alone, even when its due date has passed too. With
        // daysLeft at 0 neither notice is given: the due day itself still counts as in time.
        if (entry.item.failed) {
            notices.push_back("The " + what + " failed on " + key.testDate +
                              ": not returned to service.");
        } else if (entry.item.daysLeft < 0) {
            notices.push_back("The " + what + " was due by " + entry.item.dueDate + ": overdue.");
        }
        // Tested apart from the branches above, so one entry can give two notices, for example
        // overdue and made with a test set past its date.
        if (records::TestSetPastDue(entry)) {
            notices.push_back("The " + what +
                              " was made with a test set past its calibration "
                              "due date (" +
                              entry.testSetDue + ").");
        }
    }
    // Goes by page.altered and not by the entries, so an altered record is named here even when no
    // row of the table shows it.
    for (const std::int64_t id : page.altered) {
        notices.push_back("ALTERED: record " + std::to_string(id) +
                          " no longer matches its hashes or its place in the chain; what it "
                          "says cannot be trusted (records verify names every change).");
    }
    // Looks at the entries alone, so this sentence can stand beside ALTERED notices.
    if (page.entries.empty()) {
        notices.push_back("The archive holds no record of " + records::SubjectName(page.subject) +
                          ".");
    }
    return notices;
}

// Builds the whole page as one string: styles, the ALTERED banner, the heading, the table and then
// the notices as paragraphs. Cells and notices go through sheets::Escaped, so that a < typed into
// a record is shown and not read as markup; a new text put into the body needs the same.
std::string Html(const records::StatusPage& page, const std::string& location)
{
    const records::Listing listing = records::StatusListing(page);
    std::string html =
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
        "<meta charset=\"utf-8\" />\n<title>" +
        sheets::Escaped(Heading(page)) +
        "</title>\n<style>\n"
        "body { font-family: sans-serif; font-size: 10pt; }\n"
        "table { border-collapse: collapse; width: 100%; }\n"
        "th, td { border: 1px solid #888; padding: 2pt 4pt; text-align: left; }\n"
        "thead { display: table-header-group; }\n"
        "tr { break-inside: avoid; }\n"
        "tr.failed td, tr.overdue td { font-weight: bold; }\n"
        "tr.failed td.status, tr.overdue td.status { color: #b00000; }\n"
        "@page { size: landscape; }\n" +
        sheets::PageRules({Heading(page)}, "Archive: " + location) +
        "div.altered { border: 3pt solid #b00000; color: #b00000; font-weight: bold; "
        "font-size: 14pt; padding: 6pt; }\n"
        "</style>\n</head>\n<body>\n" +
        (page.altered.empty() ? std::string()
                              : "<div class=\"altered\">ALTERED: records of this page no longer "
                                "match their hashes; see below</div>\n") +
        "<h1>" + sheets::Escaped(Heading(page)) +
        "</h1>\n<p>Archive: " + sheets::Escaped(location) + "</p>\n<table>\n<thead><tr>";
    for (const records::ListingColumn& column : listing.columns) {
        html += "<th>" + sheets::Escaped(column.name) + "</th>";
    }
    html += "</tr></thead>\n<tbody>\n";
    for (std::size_t row = 0; row < listing.rows.size(); ++row) {
        // Rows and entries are matched by index, so StatusListing has to give one row for each
        // entry, in the same order. A row more than there are entries would read past their end.
        const records::DueItem& item = page.entries[row].item;
        // Failed goes before overdue, as in Notices, so a row has one class at most. Both classes
        // make the row bold and its status cell red.
        html += item.failed         ? "<tr class=\"failed\">"
                : item.daysLeft < 0 ? "<tr class=\"overdue\">"
                                    : "<tr>";
        for (std::size_t column = 0; column < listing.columns.size(); ++column) {
            // The status cell is found by its column's name, so columns may change places without
            // a change here.
            html += (listing.columns[column].name == "Status" ? "<td class=\"status\">" : "<td>") +
                    sheets::Escaped(listing.rows[row][column]) + "</td>";
        }
        html += "</tr>\n";
    }
    html += "</tbody>\n</table>\n";
    for (const std::string& notice : Notices(page)) {
        html += "<p>" + sheets::Escaped(notice) + "</p>\n";
    }
    return html + "</body>\n</html>\n";
}

} // namespace

Outcome Status(records::Archive& archive, const RecordsOptions& options)
{
    // One of the two is enough. The check comes before the archive is asked for anything.
    if (options.filter.aircraft.empty() && options.filter.serial.empty()) {
        throw UsageError("give --aircraft REGISTRATION or --serial SERIAL");
    }
    const records::StatusPage page =
        records::StandingStatus(archive, options.filter, options.on.empty() ? Today() : options.on);
    const Table table = TableOf(records::StatusListing(page));
    Outcome outcome;
    // Done before the formats part ways, so that html and pdf, which return early, also end with
    // status 1 and the warning when a record is altered.
    MarkAltered(outcome, page.altered);
    // html and pdf are no cases of the Format switch below, so both have to be answered before
    // FormatNamed is asked for the name.
    if (options.format == "html") {
        outcome.text = Html(page, archive.Location());
        return outcome;
    }
    if (options.format == "pdf") {
        outcome.text =
            StatusPdf(page, Heading(page), {"Archive: " + archive.Location()}, Notices(page));
        return outcome;
    }
    const Format format = FormatNamed(options.format);
    std::string notices;
    // Only Markdown and Text print these lines, Markdown as a list. JSON and CSV carry the table
    // without them, and there MarkAltered's warning is what tells of altered records.
    for (const std::string& notice : Notices(page)) {
        notices += (format == Format::Markdown ? "- " : "") + notice + "\n";
    }
    switch (format) {
    case Format::Json:
        // The object is written by hand around the rendered table, which becomes the value of
        // "status" and so has to be a complete JSON value by itself.
        outcome.text = "{\n\"subject\": " + JsonString(records::SubjectName(page.subject)) +
                       ",\n\"on\": " + JsonString(page.on) +
                       ",\n\"archive\": " + JsonString(archive.Location()) +
                       ",\n\"status\": " + Render(table, Format::Json) + "}\n";
        break;
    case Format::Csv:
        // CSV alone goes through RenderListing, for its formula guard and CR LF line ends; for
        // another format that function would only call Render.
        outcome.text = RenderListing(table, Format::Csv);
        break;
    case Format::Markdown:
        outcome.text = "## " + Heading(page) + "\n\nArchive: " + archive.Location() + "\n\n" +
                       Render(table, Format::Markdown) + "\n" + notices;
        break;
    case Format::Text:
        outcome.text = Heading(page) + "\nArchive: " + archive.Location() + "\n\n" +
                       Render(table, Format::Text) + "\n" + notices;
        break;
    }
    return outcome;
}

namespace {

// A spreadsheet takes a cell that begins with = + - or @ for a formula, which a text typed into
// a sheet must never become; a figure stays a figure.
bool TakenForFormula(std::string_view cell)
{
    // The empty test comes first, since an empty view has no cell[0] to read. A cell that
    // JsonNumber accepts is let through, so -500 keeps its value while =A1+1 gets the apostrophe.
    return !cell.empty() && std::string_view("=+-@\t\r").find(cell[0]) != std::string_view::npos &&
           !JsonNumber(cell);
}

// Lines end as RFC 4180 has them; a line break inside a quoted cell stays as typed.
std::string CrLf(const std::string& text)
{
    std::string crlf;
    // Leaves room for one added carriage return in 32 characters: 3200 characters reserve 3300.
    // Shorter lines only make the string grow once more.
    crlf.reserve(text.size() + text.size() / 32);
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            // A quote doubled inside a quoted cell flips the flag twice and leaves it as it was,
            // so the cell still counts as quoted after it.
            quoted = !quoted;
        }
        if (c == '\n' && !quoted) {
            crlf += '\r';
        }
        crlf += c;
    }
    return crlf;
}

} // namespace

std::string RenderListing(const Table& table, Format format)
{
    if (format != Format::Csv) {
        return Render(table, format);
    }
    // The apostrophes go into a copy, as the caller's table is const. They have to be in before
    // Render, and CrLf has to come after it, because it needs the finished quotes to tell the end
    // of a row from a line break within a cell.
    Table inert = table;
    for (std::vector<std::string>& row : inert.rows) {
        for (std::string& cell : row) {
            if (TakenForFormula(cell)) {
                cell.insert(0, 1, '\'');
            }
        }
    }
    return CrLf(Render(inert, Format::Csv));
}

std::string RenderListing(const std::vector<Column>& columns, const PackedRows& rows, Format format)
{
    if (format != Format::Csv) {
        return Render(columns, rows, format);
    }
    PackedRows inert;
    // One buffer serves all rows: assign replaces what the row before left in each string.
    std::vector<std::string> row(columns.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string_view cell = rows.Cell(r, i);
            row[i].assign(TakenForFormula(cell) ? "'" : "").append(cell);
        }
        inert.Add(row);
    }
    return CrLf(Render(columns, inert, Format::Csv));
}

void MarkAltered(Outcome& outcome, const std::set<std::int64_t>& altered)
{
    // Without altered records the outcome keeps the status it came with.
    if (altered.empty()) {
        return;
    }
    std::string ids;
    for (const std::int64_t id : altered) {
        // A set gives its ids in ascending order and each once, so {3, 7} reads "records 3, 7 no
        // longer match their hashes" and {3} alone takes the singular wording.
        ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    }
    outcome.status = BrokenChainStatus;
    outcome.warnings.push_back(
        std::string(altered.size() == 1 ? "record " : "records ") + ids +
        (altered.size() == 1 ? " no longer matches its" : " no longer match their") +
        " hashes or place in the chain, and " + (altered.size() == 1 ? "is" : "are") +
        " marked ALTERED: records verify names every change");
}

// The listing comes by value so that its rows can be moved out. A caller handing over a temporary
// pays for no copy of them, one that keeps its listing does.
Table TableOf(records::Listing listing)
{
    Table table;
    table.columns = ColumnsOf(listing.columns);
    table.rows = std::move(listing.rows);
    return table;
}

std::vector<Column> ColumnsOf(const std::vector<records::ListingColumn>& columns)
{
    std::vector<Column> converted;
    for (const records::ListingColumn& column : columns) {
        // Name, unit and text are filled in by position, so this line depends on the order of
        // Column's members.
        converted.push_back({column.name, column.unit, column.text});
    }
    return converted;
}

} // namespace cli
