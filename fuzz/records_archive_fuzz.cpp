// libFuzzer target over the archive reader on damaged SQLite files: any bytes taken for an
// archive file are either refused with one line (ArchiveError, nothing else escapes) or read:
// listed, walked by verify and each record found, without a fault. A damaged archive must give
// the user a message, never a crash.
#include "records/archive.h"
#include "records/chain.h"
#include "records/due.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

void Require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

// One file per fuzzing process, written afresh for each input and removed when the run ends.
struct ArchiveFile
{
    std::string path = (std::filesystem::temp_directory_path() /
                        ("velmora-archive-fuzz-" + std::to_string(::getpid()) + ".sqlite"))
                           .string();
    void RemoveAll() const
    {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            std::remove((path + suffix).c_str());
        }
    }
    ~ArchiveFile() { RemoveAll(); }
};

const ArchiveFile& File()
{
    static const ArchiveFile file;
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = File().path;
    File().RemoveAll();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr);
    Require(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
    try {
        const std::unique_ptr<records::Archive> archive = records::OpenArchive(path, false);
        const std::vector<records::StoredRecord> listed = archive->List({});
        records::DueList(listed, "2026-01-01", 60);
        const records::VerifyReport report = records::Verify(*archive);
        Require(report.records >= 0);
        for (std::size_t i = 0; i < listed.size() && i < 8; ++i) {
            archive->Find(listed[i].id);
        }
    } catch (const records::ArchiveError& error) {
        const std::string_view message = error.what();
        Require(!message.empty() && message.find('\n') == std::string_view::npos);
    }
    return 0;
}
