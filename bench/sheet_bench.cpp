// The whole velmora-cli process for the largest altimeter sheet: every section to 50000 ft,
// graded from a readings file with a reading for every row (the encoder's at every scale-error
// altitude), head correction and uncertainty on, written as the HTML report. A technician
// should not wait for it: the goal is under 50 ms.
#include "sheets/altimeter_sheet.h"
#include "sheets/sheet.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Readings for every row of the 50000 ft sheet, each within its tolerance.
std::string FullReadings()
{
    sheets::AltimeterSettings settings;
    settings.maxAltitudeFeet = 50000;
    const sheets::Sheet sheet = sheets::AltimeterSheet(settings);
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

int RunProgram(std::vector<std::string> args)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
