// The printable report: one self-contained XHTML file (no external resource, no script) with
// the record at the top, the overall verdict in large type, each section's table with every
// verdict in colour and as the word, the scale-error chart, and signature lines. It prints on
// A4 and on Letter alike.
#pragma once

#include "sheets/layout.h"
#include "sheets/sheet.h"

#include <string>
#include <string_view>

namespace sheets {

std::string HtmlReport(const Sheet& sheet);
// As laid, LayOut(sheet) with what its caller adds (an alert) or leaves out.
std::string HtmlReport(const Sheet& sheet, const LaidSheet& laid);

// text with &, <, >, " and ' written as references, so that it reads as typed in any place of
// an XHTML document.
std::string Escaped(std::string_view text);

} // namespace sheets
