// The archive in a PostgreSQL database shared by a shop's benches: the connection and the tables
// in PostgreSQL's dialect; the flow of the archive is sql_archive's. A writer locks the chain
// head's row before it reads it, so records signed at once from several benches extend the
// chain one after the other; readers never wait.
#include "records/archive.h"
#include "records/sql_archive.h"
#include "records/tables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <libpq-fe.h>
#include <optional>
#include <string_view>
#include <variant>

namespace records {

namespace {

// Taken while the tables are made, so that two benches starting on an empty database at once
// make them once.
constexpr const char* SchemaLockQuery = "SELECT pg_advisory_xact_lock(7325012024)";

// Every listed column but the id: an index on the ids that holds them too is read alone by a
// listing. The table's rows hold the sheet files, ten times what a listing needs, and reading
// them all was most of its time.
#define VELMORA_LISTED_INCLUDED                                                                    \
    "signed_at, aircraft, instrument_part, instrument_serial, kind, test_date, technician, "       \
    "certificate, verdict, max_altitude_feet, supersedes, reason, program, content_hash, "         \
    "previous_hash, chain_hash, test_set_overdue_reason"
static_assert(std::string_view(VELMORA_LISTED_INCLUDED) ==
                  std::string_view(tables::RecordColumns).substr(std::string_view("id, ").size()),
              "the listing's index must hold every listed column");
// The index versions 2 and 3 read a listing from, beside the primary key's.
constexpr const char* ListedIndex =
    "CREATE INDEX records_listed ON records (id) INCLUDE (" VELMORA_LISTED_INCLUDED ")";
// Version 4: the primary key's index holds them, and is then the only index on the ids: the
// planner took the primary key's plain index and read the rows beside an index that held all.
const std::vector<std::string> ListedKey = {
    ("ALTER TABLE records DROP CONSTRAINT IF EXISTS records_pkey, ADD CONSTRAINT records_pkey "
     "PRIMARY KEY (id) INCLUDE (" VELMORA_LISTED_INCLUDED ")"),
    "DROP INDEX IF EXISTS records_listed",
};
#undef VELMORA_LISTED_INCLUDED
// The index as version 2 made it, before listings read the hashes.
constexpr const char* ListedIndexVersion2 =
    "CREATE INDEX records_listed ON records (id) INCLUDE (signed_at, aircraft, instrument_part, "
    "instrument_serial, kind, test_date, technician, certificate, verdict, max_altitude_feet, "
    "supersedes, reason, program)";

const std::vector<std::string> CreateTables = {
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
    ("CREATE TABLE chain_head (one INTEGER PRIMARY KEY CHECK (one = 1), last_id BIGINT NOT NULL, "
     "hash TEXT NOT NULL)"),
};

// The database's own refusal to change or remove a signed record, or the chain head's row, so
// that a slip with a database tool cannot do it either; the head row is only ever updated.
const std::vector<std::string> Guards = {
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

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Each step brings the tables from a version to the next, under the schema lock and in the
// transaction that sets the new version, so that two benches opening an old archive at once
// bring it up once, and an archive is at one version or the other.
const sql::Schema PostgresTables = {
    Joined(Joined(Joined(CreateTables, Guards), ListedKey), {tables::StandingIndex}),
    {
        // 1 to 2: each record names the program that graded it; one signed before has none.
        // Added last, where a new archive has it too; the listing's index holds it.
        {"ALTER TABLE records ADD COLUMN program TEXT NOT NULL DEFAULT ''", ListedIndexVersion2},
        // 2 to 3: the database refuses to change or remove a signed record, and a listing
        // reads the hashes to check what it shows.
        Joined(Joined({"ALTER TABLE records ADD COLUMN test_set_overdue_reason TEXT NOT NULL "
                       "DEFAULT ''"},
                      Guards),
               {"DROP INDEX IF EXISTS records_listed", ListedIndex}),
        // 3 to 4: the primary key's index holds every listed column, in place of an index of
        // its own. (An archive whose key a tool dropped gets it back.)
        ListedKey,
        // 4 to 5: the due list reads the index of its groups' keys.
        {tables::StandingIndex},
    },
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

// A result and its rows, read one at a time.
class Result : public sql::Rows
{
public:
    explicit Result(PGresult* result) : m_result(result) {}
    ~Result() override { PQclear(m_result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    ExecStatusType Status() const { return PQresultStatus(m_result); }
    const PGresult* Get() const { return m_result; }
    int Count() const { return PQntuples(m_result); }

    bool Next() override { return ++m_row < Count(); }
    bool Null(int column) const override { return PQgetisnull(m_result, m_row, column) != 0; }
    std::int64_t Int(int column) const override
    {
        const std::string_view text = View(column);
        std::int64_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    // The server writes the shortest text that reads back as the same double.
    double Double(int column) const override
    {
        const std::string_view text = View(column);
        double value = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }

    std::string_view View(int column) const override
    {
        return {PQgetvalue(m_result, m_row, column),
                static_cast<std::size_t>(PQgetlength(m_result, m_row, column))};
    }

private:
    PGresult* m_result;
    int m_row = -1;
};

// A value as the text the server reads, or SQL NULL.
std::optional<std::string> Parameter(const sql::Value& value)
{
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*number);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        std::array<char, 32> text{};
        const auto end = std::to_chars(text.data(), text.data() + text.size(), *real).ptr;
        return std::string(text.data(), end);
    }
    if (const auto* text = std::get_if<std::string_view>(&value)) {
        return std::string(*text);
    }
    return std::nullopt;
}

// Values as the texts libpq binds, SQL NULL as a null pointer.
class Parameters
{
public:
    explicit Parameters(const std::vector<sql::Value>& values)
    {
        m_texts.reserve(values.size());
        for (const sql::Value& value : values) {
            m_texts.push_back(Parameter(value));
        }
        for (const std::optional<std::string>& text : m_texts) {
            m_pointers.push_back(text ? text->c_str() : nullptr);
        }
    }
    // The pointers point into the texts held here.
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;
    int Count() const { return static_cast<int>(m_pointers.size()); }
    const char* const* Pointers() const { return m_pointers.data(); }

private:
    std::vector<std::optional<std::string>> m_texts;
    std::vector<const char*> m_pointers;
};

class PostgresConnection : public sql::Connection
{
public:
    PostgresConnection(const std::string& url, std::chrono::milliseconds wait)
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
        } catch (...) {
            PQfinish(m_connection);
            throw;
        }
    }
    ~PostgresConnection() override { PQfinish(m_connection); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    const std::string& Location() const override { return m_location; }
    char PlaceholderMark() const override { return '$'; }

    // A query with its values bound; the text holds no value of the user's.
    std::unique_ptr<sql::Rows> Query(const std::string& sql,
                                     const std::vector<sql::Value>& values) override
    {
        return Run(sql, values);
    }
    void Exec(const std::string& sql) override { Run(sql, {}); }
    void Rollback() override
    {
        if (PQstatus(m_connection) == CONNECTION_OK) {
            PQclear(PQexec(m_connection, "ROLLBACK"));
        }
    }

    // The rows streamed as the server sends them, one at a time, rather than all held by the
    // client library at once (a whole archive's sheet files) or fetched through a cursor a batch
    // at a time, which took the server half as long again as sending them in one go.
    void EachRow(const std::string& sql, const std::vector<sql::Value>& values,
                 const std::function<void(const sql::Rows&)>& each) override
    {
        const Parameters parameters(values);
        if (PQsendQueryParams(m_connection, sql.c_str(), parameters.Count(), nullptr,
                              parameters.Pointers(), nullptr, nullptr, 0) != 1) {
            Fail();
        }
        if (PQsetSingleRowMode(m_connection) != 1) {
            Drain(false);
            Fail();
        }
        // A reader that gives up (a full disk, an exception of its own) leaves the server
        // sending: the query is cancelled and its rows read away, so that the connection can
        // still end the transaction.
        struct Unfinished
        {
            PostgresConnection& connection;
            bool sending = true;
            ~Unfinished() { connection.Drain(sending); }
        } unfinished{*this};
        for (;;) {
            PGresult* next = PQgetResult(m_connection);
            if (next == nullptr) {
                break;
            }
            Result row(next);
            if (row.Status() == PGRES_SINGLE_TUPLE) {
                row.Next();
                each(row);
            } else if (row.Status() != PGRES_TUPLES_OK) {
                unfinished.sending = false;
                Fail(row.Get());
            }
        }
        unfinished.sending = false;
    }

    void CommitSigning(const StoredRecord& record) override
    {
        const Result committed(PQexec(m_connection, "COMMIT"));
        if (committed.Status() == PGRES_COMMAND_OK) {
            return;
        }
        if (PQstatus(m_connection) != CONNECTION_OK) {
            // The server may have stored it before the answer was lost: signing again at once
            // could keep the same sheet twice.
            throw CommitUnknown("lost the connection to the archive " + m_location +
                                    " while the record was committed: it may be stored, as "
                                    "record " +
                                    std::to_string(record.id) + " with chain head " +
                                    record.chainHash +
                                    "; check with records list before signing it again",
                                record);
        }
        Fail(committed.Get());
    }

    // A writer locks the chain head's row before it reads it; readers never wait.
    std::string WriteBegin() const override { return "BEGIN"; }
    std::string HeadLock() const override { return " FOR UPDATE"; }
    // One snapshot for the head and the records.
    std::string ReadBegin() const override
    {
        return "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
    }
    std::string SchemaBegin() const override { return "BEGIN"; }
    std::string SchemaLock() const override { return SchemaLockQuery; }
    bool HasTable(const std::string& name) override
    {
        const std::unique_ptr<Result> found =
            Run("SELECT to_regclass($1) IS NOT NULL", {std::string_view(name)});
        found->Next();
        return found->Text(0) == "t";
    }
    bool Vacant() override { return !HasTable("records") && !HasTable("chain_head"); }
    std::string ForeignTables() const override { return "another program's records table"; }
    const sql::Schema& Tables() const override { return PostgresTables; }

private:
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

    // The results still to come of a query sent, read and dropped; cancel: the server is asked
    // to stop sending first.
    void Drain(bool cancel)
    {
        if (cancel) {
            if (PGcancel* request = PQgetCancel(m_connection)) {
                std::array<char, 256> error{};
                PQcancel(request, error.data(), static_cast<int>(error.size()));
                PQfreeCancel(request);
            }
        }
        while (PGresult* rest = PQgetResult(m_connection)) {
            PQclear(rest);
        }
    }

    std::unique_ptr<Result> Run(const std::string& sql, const std::vector<sql::Value>& values)
    {
        const Parameters parameters(values);
        auto result = std::make_unique<Result>(
            PQexecParams(m_connection, sql.c_str(), parameters.Count(), nullptr,
                         parameters.Pointers(), nullptr, nullptr, 0));
        const ExecStatusType status = result->Status();
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            Fail(result->Get());
        }
        return result;
    }

    std::string m_location;
    std::chrono::milliseconds m_wait;
    PGconn* m_connection = nullptr;
};

} // namespace

std::unique_ptr<Archive> OpenPostgresArchive(const std::string& url, std::chrono::milliseconds wait)
{
    return sql::OpenSqlArchive(std::make_unique<PostgresConnection>(url, wait), true, false);
}

} // namespace records
