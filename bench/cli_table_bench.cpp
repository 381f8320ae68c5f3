// The whole velmora-cli process for a 10000-row altitude table, start to exit, output discarded:
// what a tester waits for. The program's path comes from the build.
#include "run_program.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// -15000 ft to 84990 ft in steps of 10 ft: exactly 10000 rows.
const std::vector<std::string> TableArgs = {VELMORA_CLI_PATH, "table", "altitude",
                                            "-15000",         "84990", "10"};

void BM_TableOf10000Rows(benchmark::State& state, std::vector<std::string> extra)
{
    std::vector<std::string> args = TableArgs;
    args.insert(args.end(), extra.begin(), extra.end());

    // Once, outside the timing: the table must really have 10000 rows (and its two heading
    // lines in the text format).
    if (extra.empty()) {
        std::string path =
            (std::filesystem::temp_directory_path() / "velmora-cli-bench-XXXXXX").string();
        const int fd = mkstemp(path.data());
        if (fd < 0) {
            state.SkipWithError("no temporary file");
            return;
        }
        close(fd);
        const int status = RunProgram(args, path.c_str());
        long lines = 0;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            ++lines;
        }
        std::filesystem::remove(path);
        if (status != 0) {
            state.SkipWithError("velmora-cli did not run");
            return;
        }
        if (lines != 10002) {
            state.SkipWithError("the table does not have 10000 rows");
            return;
        }
    }
    for (auto _ : state) {
        if (RunProgram(args, "/dev/null") != 0) {
            state.SkipWithError("velmora-cli failed");
            return;
        }
    }
}
BENCHMARK_CAPTURE(BM_TableOf10000Rows, text, {})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TableOf10000Rows, csv, {"--format", "csv"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TableOf10000Rows, json_reference, {"--format", "json", "--reference"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
