// The archive in a PostgreSQL database shared by a shop's benches. A writer locks the chain
// head's row before it reads it, so records signed at once from several benches extend the
// chain one after the other; readers never wait.
#include "records/archive.h"
#include "records/chain.h"
#include "records/signing.h"
#include "records/tables.h"
#include "records/transaction.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <libpq-fe.h>
#include <string_view>

namespace records {

namespace {

// Taken while the tables are made, so that two benches starting on an empty database at once
// make them once.
constexpr const char* SchemaLock = "SELECT pg_advisory_xact_lock(7325012024)";
// Rows fetched at a time when every sheet is read.
constexpr int FetchRows = 500;

// The listed columns and the hashes beside the ids, so that a listing reads this index alone:
// the table's rows hold the sheet files, ten times what a listing needs, and reading them all
// was most of its time.
constexpr const char* ListedIndex =
    "CREATE INDEX records_listed ON records (id) INCLUDE (signed_at, aircraft, instrument_part, "
    "instrument_serial, kind, test_date, technician, certificate, verdict, max_altitude_feet, "
    "supersedes, reason, program, content_hash, previous_hash, chain_hash, "
    "test_set_overdue_reason)";
static_assert(std::string_view(ListedIndex)
                      .find(std::string_view(tables::RecordColumns)
                                .substr(std::string_view("id, ").size())) != std::string_view::npos,
              "the listing's index must hold every listed column");
// The index as version 2 made it, before listings read the hashes.
constexpr const char* ListedIndexVersion2 =
    "CREATE INDEX records_listed ON records (id) INCLUDE (signed_at, aircraft, instrument_part, "
    "instrument_serial, kind, test_date, technician, certificate, verdict, max_altitude_feet, "
    "supersedes, reason, program)";

const char* const CreateTables[] = {
    "CREATE TABLE velmora_schema (version INTEGER NOT NULL)",
    ("CREATE TABLE records (id BIGINT PRIMARY KEY, signed_at TEXT NOT NULL, aircraft TEXT NOT "
     "NULL, instrument_part TEXT NOT NULL, instrument_serial TEXT NOT NULL, kind TEXT NOT NULL, "
     "test_date TEXT NOT NULL, technician TEXT NOT NULL, certificate TEXT NOT NULL, verdict TEXT "
     "NOT NULL, max_altitude_feet DOUBLE PRECISION, supersedes BIGINT, reason TEXT NOT NULL, "
     "content_hash TEXT NOT NULL, previous_hash TEXT NOT NULL, chain_hash TEXT NOT NULL, "
     "sheet_file TEXT NOT NULL, program TEXT NOT NULL DEFAULT '', test_set_overdue_reason TEXT NOT "
     "NULL DEFAULT '')"),
    "CREATE INDEX records_aircraft ON records (aircraft)",
    "CREATE INDEX records_serial ON records (instrument_serial)",
    "CREATE INDEX records_test_date ON records (test_date)",
    "CREATE INDEX records_supersedes ON records (supersedes)",
    ListedIndex,
    ("CREATE TABLE chain_head (one INTEGER PRIMARY KEY CHECK (one = 1), last_id BIGINT NOT NULL, "
     "hash TEXT NOT NULL)"),
};

// The database's own refusal to change or remove a signed record, or the chain head's row, so
// that a slip with a database tool cannot do it either; the head row is only ever updated.
const std::vector<const char*> Guards = {
    ("CREATE OR REPLACE FUNCTION velmora_signed_records_stay() RETURNS trigger LANGUAGE plpgsql "
     "AS $$ BEGIN RAISE EXCEPTION 'a signed record is never changed or removed'; END $$"),
    "DROP TRIGGER IF EXISTS records_stay ON records",
    ("CREATE TRIGGER records_stay BEFORE UPDATE OR DELETE ON records FOR EACH ROW EXECUTE "
     "FUNCTION velmora_signed_records_stay()"),
    "DROP TRIGGER IF EXISTS records_stay_whole ON records",
    ("CREATE TRIGGER records_stay_whole BEFORE TRUNCATE ON records FOR EACH STATEMENT EXECUTE "
     "FUNCTION velmora_signed_records_stay()"),
    "DROP TRIGGER IF EXISTS chain_head_stays ON chain_head",
    ("CREATE TRIGGER chain_head_stays BEFORE DELETE OR TRUNCATE ON chain_head FOR EACH STATEMENT "
     "EXECUTE FUNCTION velmora_signed_records_stay()"),
    // Not a guard, but of the same version: a sheet signed already is found at once.
    "CREATE INDEX IF NOT EXISTS records_content_hash ON records (content_hash)",
};

const std::vector<const char*> Version3 = [] {
    std::vector<const char*> steps = {
        "ALTER TABLE records ADD COLUMN test_set_overdue_reason TEXT NOT NULL DEFAULT ''"};
    steps.insert(steps.end(), Guards.begin(), Guards.end());
    steps.push_back("DROP INDEX IF EXISTS records_listed");
    steps.push_back(ListedIndex);
    return steps;
}();

// Each entry brings the tables from version (its index + 1) to the next, under the schema lock
// and in the transaction that sets the new version, so that two benches opening an old archive
// at once bring it up once, and an archive is at one version or the other.
const std::vector<std::vector<const char*>> Migrations = {
    // 1 to 2: each record names the program that graded it; one signed before has none. Added
    // last, where a new archive has it too; the listing's index holds it.
    {"ALTER TABLE records ADD COLUMN program TEXT NOT NULL DEFAULT ''", ListedIndexVersion2},
    // 2 to 3: the database refuses to change or remove a signed record, and a listing reads
    // the hashes to check what it shows.
    Version3,
};

// libpq's messages run over several lines; the first says what happened.
std::string FirstLine(const char* message)
{
    std::string text = message != nullptr ? message : "";
    const std::size_t end = text.find('\n');
    if (end != std::string::npos) {
        text.resize(end);
    }
    return text.empty() ? std::string("the server gave no reason") : OneLine(text);
}

class Result
{
public:
    explicit Result(PGresult* result) : m_result(result) {}
    ~Result() { PQclear(m_result); }
    Result(Result&& other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result& operator=(Result&&) = delete;

    ExecStatusType Status() const { return PQresultStatus(m_result); }
    const PGresult* Get() const { return m_result; }
    int Rows() const { return PQntuples(m_result); }
    bool Null(int row, int column) const { return PQgetisnull(m_result, row, column) != 0; }
    std::string_view View(int row, int column) const
    {
        return {PQgetvalue(m_result, row, column),
                static_cast<std::size_t>(PQgetlength(m_result, row, column))};
    }
    std::string Text(int row, int column) const { return std::string(View(row, column)); }
    std::int64_t Int(int row, int column) const
    {
        const std::string_view text = View(row, column);
        std::int64_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    // Listed: the key fields and the hashes; else the sheet file too.
    // The server writes the shortest text that reads back as the same double.
    double Double(int row, int column) const
    {
        const std::string_view text = View(row, column);
        double value = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    StoredRecord Record(int row, bool listed) const
    {
        // One row of the result, as the shared reader reads a row.
        struct Row
        {
            const Result& result;
            int row;
            std::int64_t Int(int column) const { return result.Int(row, column); }
            double Double(int column) const { return result.Double(row, column); }
            std::string Text(int column) const { return result.Text(row, column); }
            bool Null(int column) const { return result.Null(row, column); }
        };
        return tables::ReadRecord(Row{*this, row}, listed);
    }

private:
    PGresult* m_result;
};

// A parameter: a text, or SQL NULL.
using Parameter = std::optional<std::string>;

Parameter Number(std::optional<std::int64_t> value)
{
    return value ? Parameter(std::to_string(*value)) : std::nullopt;
}

Parameter Number(std::optional<double> value)
{
    if (!value) {
        return std::nullopt;
    }
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), *value).ptr;
    return std::string(text.data(), end);
}

class PostgresArchive : public Archive
{
public:
    PostgresArchive(const std::string& url, std::chrono::milliseconds wait)
        : m_location(Redacted(url)), m_wait(wait)
    {
        m_connection = PQconnectdb(ClientLocation(url).c_str());
        if (m_connection == nullptr) {
            throw ArchiveError("cannot reach the archive " + m_location + ": out of memory");
        }
        if (PQstatus(m_connection) != CONNECTION_OK) {
            const std::string message =
                WithoutPasswords(FirstLine(PQerrorMessage(m_connection)), url);
            PQfinish(m_connection);
            throw ArchiveError("cannot reach the archive " + m_location + ": " + message);
        }
        // The server's notices (a table that already exists) are not the user's business.
        PQsetNoticeProcessor(
            m_connection, [](void*, const char*) {}, nullptr);
        try {
            // Every bench reads and writes UTF-8 whatever its own settings, or a name typed on
            // a bench set to LATIN1 would be stored mangled and read as tampered by all others.
            if (PQsetClientEncoding(m_connection, "UTF8") != 0) {
                Fail();
            }
            Exec("SET client_min_messages = warning");
            Exec("SET lock_timeout = " + std::to_string(std::max<long long>(1, wait.count())));
            Prepare();
        } catch (...) {
            PQfinish(m_connection);
            throw;
        }
    }
    ~PostgresArchive() override { PQfinish(m_connection); }

    StoredRecord Append(const Signing& signing) override
    {
        CheckSigning(signing);
        Transaction transaction = Begin("BEGIN");
        const Result locked =
            Query("SELECT last_id, hash FROM chain_head WHERE one = 1 FOR UPDATE", {});
        if (locked.Rows() != 1) {
            throw ArchiveError(tables::LostHead(m_location));
        }
        if (signing.supersedes) {
            RefuseSuperseding(signing);
        }
        const StoredRecord record =
            Sealed(signing, locked.Int(0, 0) + 1, locked.Text(0, 1), SigningTime());
        RefuseDuplicate(signing, record.contentHash);
        const KeyFields& key = record.key;
        Query(std::string("INSERT INTO records (") + tables::RecordColumns +
                  ", sheet_file) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, "
                  "$13, $14, $15, $16, $17, $18, $19)",
              {std::to_string(record.id), record.signedAt, key.aircraft, key.instrumentPart,
               key.instrumentSerial, key.kind, key.testDate, key.technician, key.certificate,
               key.verdict, Number(key.maxAltitudeFeet), Number(record.supersedes), record.reason,
               record.program, record.contentHash, record.previousHash, record.chainHash,
               record.testSetOverdueReason, record.sheetFile});
        Query("UPDATE chain_head SET last_id = $1, hash = $2 WHERE one = 1",
              {std::to_string(record.id), record.chainHash});
        transaction.Commit([&] {
            const Result committed(PQexec(m_connection, "COMMIT"));
            if (committed.Status() == PGRES_COMMAND_OK) {
                return;
            }
            if (PQstatus(m_connection) != CONNECTION_OK) {
                // The server may have stored it before the answer was lost: signing again at
                // once could keep the same sheet twice.
                throw CommitUnknown(
                    "lost the connection to the archive " + m_location +
                        " while the record was committed: it may be stored, as record " +
                        std::to_string(record.id) + " with chain head " + record.chainHash +
                        "; check with records list before signing it again",
                    record);
            }
            Fail(committed.Get());
        });
        return record;
    }

    std::optional<StoredRecord> Find(std::int64_t id) override
    {
        const Result found = Query(std::string("SELECT ") + tables::RecordColumns +
                                       ", sheet_file FROM records WHERE id = $1",
                                   {std::to_string(id)});
        if (found.Rows() == 0) {
            return std::nullopt;
        }
        return found.Record(0, false);
    }

    std::optional<std::int64_t> SupersededBy(std::int64_t id) override
    {
        const Result later =
            Query("SELECT id FROM records WHERE supersedes = $1 ORDER BY id LIMIT 1",
                  {std::to_string(id)});
        if (later.Rows() == 0) {
            return std::nullopt;
        }
        return later.Int(0, 0);
    }

    std::vector<StoredRecord> List(const Filter& filter) override
    {
        const Result listed = Listed(filter);
        std::vector<StoredRecord> records;
        records.reserve(static_cast<std::size_t>(listed.Rows()));
        for (int row = 0; row < listed.Rows(); ++row) {
            records.push_back(listed.Record(row, true));
        }
        return records;
    }

    void EachListed(const Filter& filter,
                    const std::function<void(const StoredRecord&)>& each) override
    {
        const Result listed = Listed(filter);
        for (int row = 0; row < listed.Rows(); ++row) {
            each(listed.Record(row, true));
        }
    }

    ChainHead ForEach(const std::function<void(const StoredRecord&)>& each) override
    {
        // One snapshot for the head and the records; a cursor keeps the sheets from all being
        // in memory at once.
        Transaction transaction = Begin("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        const ChainHead head = Head();
        Exec(std::string("DECLARE every_record NO SCROLL CURSOR FOR SELECT ") +
             tables::RecordColumns + ", sheet_file FROM records ORDER BY id");
        const std::string fetch = "FETCH " + std::to_string(FetchRows) + " FROM every_record";
        for (;;) {
            const Result rows = Query(fetch, {});
            for (int row = 0; row < rows.Rows(); ++row) {
                each(rows.Record(row, false));
            }
            if (rows.Rows() < FetchRows) {
                break;
            }
        }
        transaction.Commit();
        return head;
    }

    ChainHead Head() override
    {
        const Result head = Query("SELECT last_id, hash FROM chain_head WHERE one = 1", {});
        if (head.Rows() != 1) {
            throw ArchiveError(tables::LostHead(m_location));
        }
        return {head.Int(0, 0), head.Text(0, 1)};
    }

    const std::string& Location() const override { return m_location; }
    bool Made() const override { return m_made; }

private:
    // With the hashes, so that what is listed can be checked against them.
    Result Listed(const Filter& filter)
    {
        std::vector<std::string> values;
        const std::string where = tables::Where(
            filter, [](int n) { return "$" + std::to_string(n); }, values);
        return Query(std::string("SELECT ") + tables::RecordColumns + " FROM records" + where +
                         " ORDER BY id",
                     std::vector<Parameter>(values.begin(), values.end()));
    }

    [[noreturn]] void Fail(const PGresult* result = nullptr)
    {
        const char* state =
            result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        if (state != nullptr && std::string_view(state) == "55P03") { // lock_not_available
            throw ArchiveError(LockedMessage(m_location, m_wait));
        }
        const std::string message = FirstLine(PQerrorMessage(m_connection));
        if (PQstatus(m_connection) != CONNECTION_OK) {
            throw ArchiveError("lost the connection to the archive " + m_location + ": " + message);
        }
        throw ArchiveError(m_location + ": " + message);
    }

    // A query with its values bound; the text holds no value of the user's.
    Result Query(const std::string& sql, const std::vector<Parameter>& parameters)
    {
        std::vector<const char*> values;
        values.reserve(parameters.size());
        for (const Parameter& parameter : parameters) {
            values.push_back(parameter ? parameter->c_str() : nullptr);
        }
        Result result(PQexecParams(m_connection, sql.c_str(), static_cast<int>(values.size()),
                                   nullptr, values.data(), nullptr, nullptr, 0));
        const ExecStatusType status = result.Status();
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            Fail(result.Get());
        }
        return result;
    }

    void Exec(const std::string& sql) { Query(sql, {}); }

    Transaction Begin(const std::string& begin)
    {
        return Transaction([this](const std::string& sql) { Exec(sql); }, [this] { Rollback(); },
                           begin);
    }

    void Rollback()
    {
        if (PQstatus(m_connection) == CONNECTION_OK) {
            PQclear(PQexec(m_connection, "ROLLBACK"));
        }
    }

    bool Exists(const char* table)
    {
        return Query("SELECT to_regclass($1) IS NOT NULL", {std::string(table)}).Text(0, 0) == "t";
    }

    void Prepare()
    {
        Transaction transaction = Begin("BEGIN");
        Exec(SchemaLock);
        if (!Exists("velmora_schema")) {
            if (Exists("records") || Exists("chain_head")) {
                throw ArchiveError(m_location +
                                   " is not a records archive: it holds another program's "
                                   "records table");
            }
            for (const char* sql : CreateTables) {
                Exec(sql);
            }
            for (const char* sql : Guards) {
                Exec(sql);
            }
            m_made = true;
            Query("INSERT INTO velmora_schema (version) VALUES ($1)",
                  {std::to_string(SchemaVersion)});
            Query("INSERT INTO chain_head (one, last_id, hash) VALUES (1, 0, $1)",
                  {std::string(GenesisHash)});
        }
        const Result version = Query("SELECT max(version) FROM velmora_schema", {});
        if (version.Null(0, 0)) {
            throw ArchiveError(tables::SchemaMissing(m_location));
        }
        const int found = static_cast<int>(version.Int(0, 0));
        if (found > SchemaVersion) {
            throw ArchiveError(tables::SchemaNewer(m_location, found));
        }
        if (found < 1) {
            throw ArchiveError(tables::SchemaForeign(m_location, found));
        }
        for (int at = found; at < SchemaVersion; ++at) {
            for (const char* sql : Migrations[static_cast<std::size_t>(at - 1)]) {
                Exec(sql);
            }
            Query("UPDATE velmora_schema SET version = $1", {std::to_string(at + 1)});
        }
        transaction.Commit();
    }

    void RefuseSuperseding(const Signing& signing)
    {
        const std::string text = std::to_string(*signing.supersedes);
        const Result corrected = Query(
            std::string("SELECT ") + tables::RecordColumns + " FROM records WHERE id = $1", {text});
        if (corrected.Rows() == 0) {
            throw SigningRefused(tables::NoneToSupersede(text));
        }
        CheckCorrection(corrected.Record(0, true), signing);
        const Result later = Query("SELECT id FROM records WHERE supersedes = $1", {text});
        if (later.Rows() != 0) {
            throw SigningRefused(tables::SupersededAlready(text, later.Text(0, 0)));
        }
    }

    // The same sheet signed twice would stand twice.
    void RefuseDuplicate(const Signing& signing, const std::string& contentHash)
    {
        const Result same =
            Query("SELECT id FROM records r WHERE content_hash = $1 AND NOT EXISTS (SELECT 1 FROM "
                  "records s WHERE s.supersedes = r.id) ORDER BY id LIMIT 1",
                  {contentHash});
        if (same.Rows() != 0 && signing.supersedes != same.Int(0, 0)) {
            throw SigningRefused(AlreadySigned(same.Int(0, 0)));
        }
    }

    std::string m_location;
    std::chrono::milliseconds m_wait;
    PGconn* m_connection = nullptr;
    bool m_made = false;
};

} // namespace

std::unique_ptr<Archive> OpenPostgresArchive(const std::string& url, std::chrono::milliseconds wait)
{
    return std::make_unique<PostgresArchive>(url, wait);
}

} // namespace records
