// The archive at a shop's size: signing one record, and listing, the due list, an aircraft's
// status page and verifying over 100 000 records, in process and (the list) as a whole
// `velmora-cli records list` to a file. Goals on a bench computer: sign within 10 ms, list
// within 200 ms (500 ms the whole command), due and status within 300 ms, verify within 3 s.
// The 100 000 records are signed once into an SQLite file kept in the build folder and reused,
// and into a PostgreSQL server the benchmark starts for itself (VELMORA_BENCH_POSTGRES, a
// postgresql:// URL of an empty database, names another).
#include "postgres_server.h"
#include "records/archive.h"
#include "records/chain.h"
#include "records/due.h"
#include "records/listing.h"
#include "records/signing.h"
#include "records/status.h"
#include "run_program.h"
#include "sheets/sheet_file.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::int64_t ShopRecords = 100000;

// A finished leak test of one of 2000 aircraft, dated over three years; each a sheet of its own,
// as an archive holds no sheet twice.
records::Signing Signing(std::int64_t n)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Leak;
    document.record.aircraft = "N" + std::to_string(n % 2000);
    document.record.instrumentPart = "P" + std::to_string(n);
    document.record.certificate = "A&P 3456789";
    document.record.instrumentSerial = "S" + std::to_string(n % 2000);
    document.record.date = "202" + std::to_string(3 + n % 3) + "-0" + std::to_string(1 + n % 9) +
                           "-1" + std::to_string(n % 10);
    document.leak.lossFeet = static_cast<double>(n % 120);
    return records::SigningOf(sheets::WriteSheetFile(document), "J. Smith");
}

// The archive of ShopRecords records at location, signed once.
records::Archive& Shop(const std::string& location)
{
    static std::map<std::string, std::unique_ptr<records::Archive>> shops;
    std::unique_ptr<records::Archive>& archive = shops[location];
    if (!archive) {
        archive = records::OpenArchive(location, true);
        for (std::int64_t n = archive->Head().lastId; n < ShopRecords; ++n) {
            archive->Append(Signing(n));
        }
    }
    return *archive;
}

std::string SqliteShop()
{
    return std::filesystem::absolute("records-bench-100000.sqlite").string();
}

std::string PostgresShop()
{
    const char* url = std::getenv("VELMORA_BENCH_POSTGRES");
    return url != nullptr ? url : PostgresServer::Shared().Url();
}

// Whether the benchmark is skipped for want of an archive: PostgreSQL's location is empty when
// none was named and none could be started.
bool Unreached(benchmark::State& state, const std::string& location)
{
    if (!location.empty()) {
        return false;
    }
    state.SkipWithError(
        "no PostgreSQL server: VELMORA_BENCH_POSTGRES is not set and none could be started");
    return true;
}

void Sign(benchmark::State& state, const std::string& location)
{
    if (Unreached(state, location)) {
        return;
    }
    const std::unique_ptr<records::Archive> archive = records::OpenArchive(location, true);
    std::int64_t next = 1000000 + archive->Head().lastId;
    for (auto _ : state) {
        state.PauseTiming();
        const records::Signing signing = Signing(next++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(archive->Append(signing));
    }
}

void BM_SignOneRecordSqlite(benchmark::State& state)
{
    const std::string file =
        (std::filesystem::temp_directory_path() / ("velmora-sign-" + std::to_string(::getpid())))
            .string();
    Sign(state, file);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(file + suffix);
    }
}
BENCHMARK(BM_SignOneRecordSqlite)->Unit(benchmark::kMillisecond);

void BM_SignOneRecordPostgres(benchmark::State& state)
{
    Sign(state, PostgresShop());
}
BENCHMARK(BM_SignOneRecordPostgres)->Unit(benchmark::kMillisecond);

// The listing in process: every record read, checked against its hashes and the chain and made
// into its row, as the list command gets them before it packs them into its text (ListCommand).
void List(benchmark::State& state, const std::string& location)
{
    if (Unreached(state, location)) {
        return;
    }
    records::Archive& archive = Shop(location);
    for (auto _ : state) {
        std::set<std::int64_t> altered;
        std::size_t cells = 0;
        records::EachArchiveRow(archive, {}, altered,
                                [&](const std::vector<std::string_view>& row) {
                                    for (const std::string_view cell : row) {
                                        cells += cell.size();
                                    }
                                });
        benchmark::DoNotOptimize(cells);
    }
}

// Every record held whole at once, as a history of one aircraft holds its few: for a whole
// archive, what holding 100 000 records costs beside reading them one at a time.
void ListRecords(benchmark::State& state, const std::string& location)
{
    if (Unreached(state, location)) {
        return;
    }
    records::Archive& archive = Shop(location);
    for (auto _ : state) {
        benchmark::DoNotOptimize(archive.List({}));
    }
}

void Due(benchmark::State& state, const std::string& location)
{
    if (Unreached(state, location)) {
        return;
    }
    records::Archive& archive = Shop(location);
    for (auto _ : state) {
        benchmark::DoNotOptimize(records::DueOfArchive(archive, "2026-01-01", {}));
    }
}

void Status(benchmark::State& state, const std::string& location)
{
    if (Unreached(state, location)) {
        return;
    }
    records::Archive& archive = Shop(location);
    records::Filter subject;
    subject.aircraft = "N7";
    for (auto _ : state) {
        benchmark::DoNotOptimize(records::StandingStatus(archive, subject, "2026-01-01"));
    }
}

// What a technician waits for: the program started, the archive opened and listed whole to a
// file, the program ended.
void ListCommand(benchmark::State& state, const std::string& location)
{
    if (Unreached(state, location)) {
        return;
    }
    Shop(location);
    const std::string out =
        (std::filesystem::temp_directory_path() / ("velmora-list-" + std::to_string(::getpid())))
            .string();
    for (auto _ : state) {
        if (RunProgram({VELMORA_CLI_PATH, "records", "list", "--archive", location, "-o", out}) !=
            0) {
            state.SkipWithError("records list failed");
            break;
        }
    }
    std::filesystem::remove(out);
}

void Verify(benchmark::State& state, const std::string& location)
{
    if (Unreached(state, location)) {
        return;
    }
    records::Archive& archive = Shop(location);
    for (auto _ : state) {
        const records::VerifyReport report = records::Verify(archive);
        if (!report.findings.empty() || report.records < ShopRecords) {
            state.SkipWithError("the benchmark archive does not verify");
        }
    }
}

BENCHMARK_CAPTURE(List, Sqlite100000, SqliteShop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListRecords, Sqlite100000, SqliteShop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListCommand, Sqlite100000, SqliteShop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Due, Sqlite100000, SqliteShop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Status, Sqlite100000, SqliteShop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Verify, Sqlite100000, SqliteShop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(List, Postgres100000, PostgresShop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListRecords, Postgres100000, PostgresShop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListCommand, Postgres100000, PostgresShop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Due, Postgres100000, PostgresShop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Status, Postgres100000, PostgresShop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Verify, Postgres100000, PostgresShop())->Unit(benchmark::kMillisecond);

} // namespace
