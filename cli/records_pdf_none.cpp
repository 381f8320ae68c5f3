// The records commands without PDFs: this velmora-cli was built without the windows, whose page
// layout sets them.
#include "cli/command.h"
#include "cli/records_parts.h"

namespace cli {

namespace {

[[noreturn]] void NoPdf()
{
    throw UsageError("this velmora-cli was built without the windows' page layout and makes no "
                     "PDF: use --format html and print it");
}

} // namespace

bool MakesPdf()
{
    return false;
}

std::string RecordPdf(const records::RecordPage&)
{
    NoPdf();
}

std::string StatusPdf(const records::StatusPage&, const std::string&,
                      const std::vector<std::string>&, const std::vector<std::string>&)
{
    NoPdf();
}

} // namespace cli
