// The whole velmora-cli process for the largest altimeter sheet: every section to 50000 ft,
// graded from a readings file with a reading for every row (the encoder's at every scale-error
// altitude), head correction and uncertainty on, written as the HTML report. A technician
// should not wait for it: the goal is under 50 ms.
#include "run_program.h"
#include "sheets/altimeter_sheet.h"
#include "sheets/sheet.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Readings for every row of the 50000 ft sheet, each within its tolerance.
std::string FullReadings()
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Altimeter;
    document.altimeter.maxAltitudeFeet = 50000;
    const sheets::Sheet sheet = sheets::BuildSheet(document);
    std::string text = "test,point,reading,second\n";
    for (const sheets::Section& section : sheet.sections) {
        const auto& rows = section.test == sheets::Test::Encoder
                               ? sheets::FindSection(sheet, sheets::Test::Scale)->rows
                               : section.rows;
        for (const sheets::Row& row : rows) {
            const double reading = section.test == sheets::Test::Baro ? row.published.value_or(0.0)
                                                                      : row.pointValue + 10.0;
            text.append(sheets::TestName(section.test)).append(",").append(row.point);
            text.append(",").append(std::to_string(reading));
            if (sheets::HasSecondReading(section.test)) {
                text.append(",").append(std::to_string(reading + 5.0));
            }
            text += '\n';
        }
    }
    return text;
}

void BM_AltimeterSheetTo50000FeetAsHtml(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("velmora-sheet-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string readings = (dir / "readings.csv").string();
    const std::string report = (dir / "report.html").string();
    std::ofstream(readings) << FullReadings();
    const std::vector<std::string> args = {VELMORA_CLI_PATH,
                                           "sheet",
                                           "altimeter",
                                           "--max-altitude",
                                           "50000",
                                           "--readings",
                                           readings,
                                           "--head-height",
                                           "3",
                                           "--set-uncertainty",
                                           "0.003",
                                           "--aircraft",
                                           "N123AB",
                                           "--date",
                                           "2024-05-02",
                                           "--format",
                                           "html",
                                           "-o",
                                           report};

    // Once, outside the timing: every row read and passing, so every section is drawn in full.
    if (RunProgram(args) != 0) {
        state.SkipWithError("the sheet did not run, or did not pass");
    } else {
        for (auto _ : state) {
            if (RunProgram(args) != 0) {
                state.SkipWithError("velmora-cli failed");
                break;
            }
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AltimeterSheetTo50000FeetAsHtml)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
