// The records commands' PDFs, set by the window's page layout.
#include "cli/records_parts.h"
#include "ui/printing/record_pdf.h"

namespace cli {

bool MakesPdf()
{
    return true;
}

std::string RecordPdf(const records::RecordPage& page)
{
    return ui::RecordPdfBytes(page);
}

std::string StatusPdf(const records::StatusPage& page, const std::string& heading,
                      const std::vector<std::string>& lines,
                      const std::vector<std::string>& notices)
{
    ui::PrintedListing printed;
    printed.head = {heading};
    printed.title = heading;
    if (!page.altered.empty()) {
        printed.banners.push_back("ALTERED: records of this page no longer match their hashes; "
                                  "see below");
    }
    printed.lines = lines;
    printed.listing = records::StatusListing(page);
    // Html in records status tests for the same column name to mark its status cells, so a renamed
    // column has to change in both places.
    printed.standingColumn = "Status";
    for (const records::StatusEntry& entry : page.entries) {
        // One flag for each entry, in the order of page.entries, to go with the listing's rows. A
        // daysLeft of -1 sets it, 0 does not.
        printed.failed.push_back(entry.item.failed || entry.item.daysLeft < 0);
    }
    printed.notices = notices;
    return ui::ListingPdfBytes(printed);
}

} // namespace cli
