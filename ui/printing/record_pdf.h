// The printed record and status page as PDF bytes, for a program without a window: no Qt in the
// interface, and no display needed, as the pages are made on Qt's offscreen platform.
#pragma once

#include "records/listing.h"
#include "records/record_page.h"

#include <string>
#include <vector>

namespace ui {

// A listing of the archive set as a page for an inspector.
struct PrintedListing
{
    std::vector<std::string> head; // repeated at the top of every page
    std::string title;
    std::vector<std::string> banners;
    std::vector<std::string> lines; // under the title
    records::Listing listing;
    // The column that says each row's standing, and how each row stands: coloured as a verdict.
    std::string standingColumn;
    std::vector<bool> failed;
    std::vector<std::string> notices; // under the table
};

// The bytes of a PDF file on A4 (or US Letter).
std::string RecordPdfBytes(const records::RecordPage& page, bool letter = false);
std::string ListingPdfBytes(const PrintedListing& printed, bool letter = false);

} // namespace ui
