// libFuzzer target over velmora-cli's command line, run in-process through the entry point main
// uses. The input holds the arguments, one per line, then after a NUL byte what standard input
// gives (replay reads its steps there). Whatever the arguments, the exit status is 0, 1, 2 or 3,
// and a refusal (2) writes nothing: no output, no file.
//
// The program may read and write files (--readings, --tolerances, --output), so the whole run
// happens in a scratch directory of its own, holding a few readings files and a tolerances file,
// and an argument with a '/' is dropped: no name can then reach outside that directory. Anything
// the program writes there is removed after each run, and the files it holds are put back.
#include "cli/app.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

// Few and short arguments are all any command needs; more only slow the search. The longest
// tables (10000 rows) stay within the command's own limit and finish well inside -timeout.
constexpr std::size_t MostArguments = 24;
constexpr std::size_t LongestArgument = 64;

struct ScratchFile
{
    const char* name;
    const char* text;
};

// Short names, so that the fuzzer finds them.
constexpr ScratchFile ScratchFiles[] = {
    {"a", "test,point,reading,second\n"
          "scale,0,5\n"
          "scale,1000,1010\n"
          "hysteresis,1000,1030\n"
          "after-effect,,480,495\n"
          "baro,29.50,-395\n"},
    {"l", "test,point,reading,second\n"
          "leak,,1000,960\n"},
    {"s", "test,point,reading,second\n"
          "airspeed,100,102\n"},
    {"t", "speed,tolerance\n"
          "40,3\n"
          "100,2\n"},
};

std::filesystem::path& ScratchDirectory()
{
    static std::filesystem::path directory;
    return directory;
}

std::string Contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutScratchFiles()
{
    for (const ScratchFile& file : ScratchFiles) {
        std::ofstream(file.name, std::ios::binary | std::ios::trunc) << file.text;
    }
}

bool IsScratchFile(const std::filesystem::path& path)
{
    for (const ScratchFile& file : ScratchFiles) {
        if (path.filename() == file.name) {
            return true;
        }
    }
    return false;
}

// Whether the run left the directory as it found it; it is put back either way.
bool ScratchUnchanged()
{
    bool unchanged = true;
    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        written.push_back(entry.path());
    }
    for (const std::filesystem::path& path : written) {
        if (!IsScratchFile(path)) {
            unchanged = false;
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    for (const ScratchFile& file : ScratchFiles) {
        if (Contents(file.name) != file.text) {
            unchanged = false;
        }
    }
    if (!unchanged) {
        PutScratchFiles();
    }
    return unchanged;
}

void RemoveScratchDirectory()
{
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(ScratchDirectory(), ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-cli-fuzz.XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    ScratchDirectory() = pattern;
    std::filesystem::current_path(ScratchDirectory());
    PutScratchFiles();
    std::atexit(RemoveScratchDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view argumentText = input.substr(0, nul);
    const std::string_view inputText =
        nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    std::vector<std::string> args;
    std::size_t start = 0;
    while (start <= argumentText.size() && args.size() < MostArguments) {
        std::size_t end = argumentText.find('\n', start);
        if (end == std::string_view::npos) {
            end = argumentText.size();
        }
        const std::string_view arg = argumentText.substr(start, end - start);
        if (arg.size() > LongestArgument || arg.find('/') != std::string_view::npos) {
            return 0;
        }
        args.emplace_back(arg);
        start = end + 1;
    }

    std::istringstream in{std::string(inputText)};
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunCli(args, in, out, err);

    Require(status >= 0 && status <= 3);
    const bool unchanged = ScratchUnchanged();
    if (status == 2) {
        Require(unchanged);
        // Replay answers every step before a refused one; the commands write nothing at all.
        Require(out.str().empty() || (!args.empty() && args.front() == "replay"));
        Require(!err.str().empty());
    }
    return 0;
}
