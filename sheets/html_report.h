// The printable report: one self-contained XHTML file (no external resource, no script) with
// the record at the top, the overall verdict in large type, each section's table with every
// verdict in colour and as the word, the scale-error chart, and signature lines. It prints on
// A4 and on Letter alike.
#pragma once

#include "sheets/layout.h"
#include "sheets/sheet.h"

#include <string>
#include <string_view>
#include <vector>

namespace sheets {

std::string HtmlReport(const Sheet& sheet);
// As laid, LayOut(sheet) with what its caller adds (an alert) or leaves out.
std::string HtmlReport(const Sheet& sheet, const LaidSheet& laid);

// The CSS page rules of a printed page: the lines of head at the top of every page, title and
// "page X of Y" at its foot, as a browser prints them.
std::string PageRules(const std::vector<std::string>& head, std::string_view title);

// text with &, <, >, " and ' written as references, so that it reads as typed in any place of
// an XHTML document.
std::string Escaped(std::string_view text);

} // namespace sheets
