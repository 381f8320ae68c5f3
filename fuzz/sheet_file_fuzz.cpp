// libFuzzer target over the sheet file the test-sheet window opens. Any bytes are either refused
// with one line (SheetFileError, and nothing else escapes) or read into a document that builds,
// grades and lays out without a fault and that is written and read back unchanged, so a sheet
// the window accepted is one it can save and open again. The window replaces its sheet only
// with a document the reader returned, so a refusal leaves it as it was.
#include "sheets/layout.h"
#include "sheets/sheet_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sheets::SheetDocument document;
    try {
        document = sheets::ReadSheetFile(text);
    } catch (const sheets::SheetFileError& error) {
        const std::string_view message = error.what();
        Require(!message.empty() && message.find('\n') == std::string_view::npos);
        return 0;
    }
    const sheets::Sheet sheet = sheets::GradedSheet(document);
    const sheets::LaidSheet laid = sheets::LayOut(sheet);
    Require(laid.sections.size() == sheet.sections.size());

    const std::string written = sheets::WriteSheetFile(document);
    Require(sheets::ReadSheetFile(written) == document);
    return 0;
}
