/*
 * Gathers one signed record into a RecordPage and renders it as HTML. ReadRecordPage does the
 * archive reading: it finds the record, collects its faults and successor, grades the stored sheet
 * again, lays it out and compares it with the record it replaces. RecordHtml then works from the
 * filled page alone, so the page must be complete before it is rendered. The small text functions
 * supply the wording for both steps.
 */
#include "records/record_page.h"

#include "records/altered.h"
#include "sheets/document.h"
#include "sheets/html_report.h"
#include "sheets/sheet_file.h"

#include <algorithm>

namespace records {

namespace {

// Matched as a prefix of a signature's role, so a role with more text after it is caught too. If
// the layout's wording stops beginning with this, ReadRecordPage removes nothing.
constexpr const char* ApprovalRole = "Approved for return to service";

// A record signed before archives kept the program has none; said so where a person reads it.
std::string ProgramShown(const StoredRecord& record)
{
    return record.program.empty() ? std::string("(not recorded)") : record.program;
}

// The overall verdict comes from grading the stored text here, while SigningLines shows the
// verdict kept in the record's key.
sheets::Sheet SheetOf(const StoredRecord& record)
{
    return sheets::GradedSheet(sheets::ReadSheetFile(record.sheetFile));
}

} // namespace

std::vector<std::pair<std::string, std::string>> SigningLines(const StoredRecord& record)
{
    std::vector<std::pair<std::string, std::string>> lines = {
        {"Record", std::to_string(record.id)}, {"Signed (UTC)", record.signedAt},
        {"Signed by", record.key.technician},  {"Certificate", record.key.certificate},
        {"Verdict", record.key.verdict},       {"Graded by", ProgramShown(record)},
    };
    if (!record.testSetOverdueReason.empty()) {
        lines.push_back({"Test set overdue", record.testSetOverdueReason});
    }
    if (record.supersedes) {
        lines.push_back({"Supersedes", "record " + std::to_string(*record.supersedes)});
        lines.push_back({"Reason", record.reason});
    }
    lines.push_back({"Document SHA-256", record.contentHash});
    lines.push_back({"Chain head at signing", record.chainHash});
    return lines;
}

std::string NoReturnToService(sheets::Overall overall)
{
    return "This record does not support return to service: its verdict is " +
           std::string(sheets::OverallWord(overall)) + ".";
}

std::vector<std::string> PageHeadLines(const StoredRecord& record)
{
    return {"Record " + std::to_string(record.id) + ", signed " + record.signedAt + " (UTC)",
            "Document SHA-256 " + record.contentHash, "Chain head at signing " + record.chainHash};
}

std::string ChangesHeading(const RecordPage& page)
{
    // RecordHtml takes the empty string as the sign to leave out the whole changes section.
    return page.record.supersedes
               ? "Changes against record " + std::to_string(*page.record.supersedes)
               : std::string();
}

std::string ChangesSaid(const RecordPage& page)
{
    // The fault is tested first: changes is empty then too, and the page would otherwise claim the
    // sheets read alike. A record that supersedes none also gets that claim, so ask ChangesHeading
    // first.
    return !page.changesFault.empty() ? page.changesFault
           : page.changes.empty()     ? std::string("the sheet reads as the record it replaces")
                                      : std::string();
}

std::string RecordHtml(const RecordPage& page)
{
    using sheets::Escaped;
    const std::string changesHeading = ChangesHeading(page);
    const std::string changesSaid = ChangesSaid(page);
    std::string block;
    if (!changesHeading.empty()) {
        block += "<section class=\"changes\">\n<h2>" + Escaped(changesHeading) + "</h2>\n";
        if (!changesSaid.empty()) {
            block += "<p>" + Escaped(changesSaid) + "</p>\n";
        } else {
            block += "<table>\n<tr><th>What</th><th>Was</th><th>Is</th></tr>\n";
            for (const sheets::SheetChange& change : page.changes) {
                block += "<tr><td>" + Escaped(change.what) + "</td><td>" + Escaped(change.before) +
                         "</td><td>" + Escaped(change.after) + "</td></tr>\n";
            }
            block += "</table>\n";
        }
        block += "</section>\n";
    }
    block += "<section class=\"signed\">\n<h2>Signed record</h2>\n<table>\n";
    for (const auto& [label, value] : page.signing) {
        block += "<tr><th>" + Escaped(label) + "</th><td>" + Escaped(value) + "</td></tr>\n";
    }
    block += "</table>\n</section>\n";
    std::string html = sheets::HtmlReport(page.sheet, page.laid);
    // The last closing tag is sought, so the block ends the body; without one it goes at the end
    // of the text.
    const std::size_t body = html.rfind("</body>");
    html.insert(body == std::string::npos ? html.size() : body, block);
    std::string top;
    for (const std::string& banner : page.banners) {
        top += "<div class=\"banner\">" + Escaped(banner) + "</div>\n";
    }
    // Sought without its ">" so that a body tag with attributes matches: after <body class="x">
    // the banners go just past the ">". With no body tag they go at the very start.
    const std::size_t open = html.find("<body");
    const std::size_t opened = open == std::string::npos ? open : html.find('>', open);
    html.insert(opened == std::string::npos ? 0 : opened + 1, "\n" + top);
    return html;
}

std::optional<RecordPage> ReadRecordPage(Archive& archive, std::int64_t id)
{
    std::optional<StoredRecord> found = archive.Find(id);
    if (!found) {
        return std::nullopt;
    }
    RecordPage page;
    page.record = std::move(*found);
    const std::string number = std::to_string(id);
    // Not part of what was signed, so said beside it: an inspector must know a record that no
    // longer matches, and one that no longer stands.
    page.faults = RecordFaults(archive, page.record);
    if (!page.faults.empty()) {
        std::string said;
        for (const std::string& fault : page.faults) {
            // Two faults "a" and "b" read "a; b".
            said += (said.empty() ? "" : "; ") + fault;
        }
        page.banners.push_back("ALTERED: record " + number + " no longer matches: " + said +
                               " (records verify names every change)");
    }
    page.supersededBy = archive.SupersededBy(id);
    if (page.supersededBy) {
        page.banners.push_back("SUPERSEDED BY RECORD " + std::to_string(*page.supersededBy) +
                               ": this record no longer stands");
    }
    page.signing = SigningLines(page.record);
    // Must come before SupportsReturnToService is asked, which reads this sheet's verdict. A sheet
    // that cannot be read ends the whole call here, unlike the replaced record's sheet below.
    page.sheet = SheetOf(page.record);
    page.laid = sheets::LayOut(page.sheet);
    page.laid.pageHead = PageHeadLines(page.record);
    // Holds for every verdict but a pass, not for a failure alone.
    if (!page.SupportsReturnToService()) {
        // A record that did not pass is never printed with lines to approve it for service.
        std::erase_if(page.laid.signatures, [](const sheets::LaidSignature& signature) {
            return signature.role.starts_with(ApprovalRole);
        });
        page.laid.alerts.push_back(NoReturnToService(page.sheet.overall));
        page.laid.closing = page.laid.alerts.back();
    }
    if (page.record.supersedes) {
        const std::string replaced = "record " + std::to_string(*page.record.supersedes);
        try {
            const std::optional<StoredRecord> before = archive.Find(*page.record.supersedes);
            if (!before) {
                page.changesFault = replaced + " is not in the archive";
            } else {
                // Both sheets are laid out afresh. page.laid has its page head set and may have
                // lost approval lines and gained an alert, which could show up as changes nobody
                // made to the sheet.
                page.changes =
                    sheets::Changes(sheets::LayOut(SheetOf(*before)), sheets::LayOut(page.sheet));
            }
        } catch (const sheets::InputError& e) {
            // An unreadable old sheet costs only the comparison: changes stays empty, and
            // ChangesSaid gives this text in its place.
            page.changesFault = replaced + "'s sheet cannot be read: " + e.what();
        }
    }
    return page;
}

} // namespace records
