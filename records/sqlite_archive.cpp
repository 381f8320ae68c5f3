// The archive in one SQLite file: the connection, the file and the tables in SQLite's dialect;
// the flow of the archive is sql_archive's. Writers take the file's write lock before they read
// the chain head (BEGIN IMMEDIATE), so two benches signing at once extend the chain one after
// the other; the write-ahead log lets readers go on meanwhile.
#include "records/archive.h"
#include "records/sql_archive.h"
#include "records/tables.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <variant>

namespace records {

namespace {

// path as the path of an SQLite URI: the characters a URI gives a meaning to, escaped.
std::string UriPath(const std::string& path)
{
    std::string uri;
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[static_cast<unsigned char>(c) & 0x0f];
        } else {
            uri += c;
        }
    }
    // A relative path stays one; "file:" with a name that begins "//" would read as a host.
    return uri.starts_with("//") ? "/" + uri.substr(uri.find_first_not_of('/') - 1) : uri;
}

// The connection's last error as an ArchiveError: a lock waited for in vain, or SQLite's
// message.
[[noreturn]] void SqliteFail(sqlite3* db, const std::string& location,
                             std::chrono::milliseconds wait)
{
    if (sqlite3_errcode(db) == SQLITE_BUSY) {
        throw ArchiveError(LockedMessage(location, wait));
    }
    throw ArchiveError(OneLine(location + ": " + sqlite3_errmsg(db)));
}

// A statement and the rows it answers. It is run as it is made, so that a statement without
// rows has done its work when Query returns.
class SqliteRows : public sql::Rows
{
public:
    SqliteRows(sqlite3* db, const std::string& location, std::chrono::milliseconds wait,
               const std::string& sql, const std::vector<sql::Value>& values)
        : m_db(db), m_location(location), m_wait(wait)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_statement,
                               nullptr) != SQLITE_OK) {
            Fail();
        }
        int index = 1;
        for (const sql::Value& value : values) {
            Bind(index++, value);
        }
        m_pending = Step();
    }
    ~SqliteRows() override { sqlite3_finalize(m_statement); }
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    bool Next() override
    {
        if (m_first) {
            m_first = false;
            return m_pending;
        }
        return m_pending && (m_pending = Step());
    }
    std::int64_t Int(int column) const override
    {
        return sqlite3_column_int64(m_statement, column);
    }
    bool Null(int column) const override
    {
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }
    std::string_view View(int column) const override
    {
        const unsigned char* text = sqlite3_column_text(m_statement, column);
        if (text == nullptr) {
            return {};
        }
        return {reinterpret_cast<const char*>(text),
                static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))};
    }
    double Double(int column) const override { return sqlite3_column_double(m_statement, column); }

private:
    void Bind(int index, const sql::Value& value)
    {
        int result = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            result = sqlite3_bind_int64(m_statement, index, *number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            result = sqlite3_bind_double(m_statement, index, *real);
        } else if (const auto* text = std::get_if<std::string_view>(&value)) {
            result = sqlite3_bind_text(m_statement, index, text->data(),
                                       static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else {
            result = sqlite3_bind_null(m_statement, index);
        }
        if (result != SQLITE_OK) {
            Fail();
        }
    }
    // True with a row to read.
    bool Step()
    {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result != SQLITE_DONE) {
            Fail();
        }
        return false;
    }
    [[noreturn]] void Fail() const { SqliteFail(m_db, m_location, m_wait); }

    sqlite3* m_db;
    const std::string& m_location;
    std::chrono::milliseconds m_wait;
    sqlite3_stmt* m_statement = nullptr;
    bool m_first = true;
    bool m_pending = false;
};

// The tables as this program makes them new.
const std::vector<std::string> CreateTables = {
    "CREATE TABLE velmora_schema (version INTEGER NOT NULL)",
    ("CREATE TABLE records (id INTEGER PRIMARY KEY, signed_at TEXT NOT NULL, aircraft TEXT NOT "
     "NULL, instrument_part TEXT NOT NULL, instrument_serial TEXT NOT NULL, kind TEXT NOT NULL, "
     "test_date TEXT NOT NULL, technician TEXT NOT NULL, certificate TEXT NOT NULL, verdict TEXT "
     "NOT NULL, max_altitude_feet REAL, supersedes INTEGER, reason TEXT NOT NULL, content_hash "
     "TEXT NOT NULL, previous_hash TEXT NOT NULL, chain_hash TEXT NOT NULL, sheet_file TEXT NOT "
     "NULL, program TEXT NOT NULL DEFAULT '', test_set_overdue_reason TEXT NOT NULL DEFAULT '')"),
    "CREATE INDEX records_aircraft ON records (aircraft)",
    "CREATE INDEX records_serial ON records (instrument_serial)",
    "CREATE INDEX records_test_date ON records (test_date)",
    "CREATE INDEX records_supersedes ON records (supersedes)",
    ("CREATE TABLE chain_head (one INTEGER PRIMARY KEY CHECK (one = 1), last_id INTEGER NOT NULL, "
     "hash TEXT NOT NULL)"),
};

// The database's own refusal to change or remove a signed record, so that a slip with a
// database tool cannot do it either; the chain head row is only ever updated.
const std::vector<std::string> Guards = {
    ("CREATE TRIGGER IF NOT EXISTS records_never_updated BEFORE UPDATE ON records BEGIN SELECT "
     "RAISE(ABORT, 'a signed record is never changed'); END"),
    ("CREATE TRIGGER IF NOT EXISTS records_never_deleted BEFORE DELETE ON records BEGIN SELECT "
     "RAISE(ABORT, 'a signed record is never removed'); END"),
    ("CREATE TRIGGER IF NOT EXISTS chain_head_never_deleted BEFORE DELETE ON chain_head BEGIN "
     "SELECT RAISE(ABORT, 'the chain head is never removed'); END"),
    // Not a guard, but of the same version: a sheet signed already is found at once.
    "CREATE INDEX IF NOT EXISTS records_content_hash ON records (content_hash)",
};

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Every listed column beside the id, so that a listing of the whole archive reads this index
// alone (SQLite's planner takes it for a whole listing by itself): the table's rows hold the
// sheet files, and stepping through them was most of a listing's time.
const std::string ListedIndex =
    std::string("CREATE INDEX IF NOT EXISTS records_listed ON records (") + tables::RecordColumns +
    ")";

const sql::Schema SqliteTables = {
    Joined(Joined(CreateTables, Guards), {ListedIndex, tables::StandingIndex}),
    {
        // 1 to 2: each record names the program that graded it; one signed before has none.
        // Added last, where a new archive has it too.
        {"ALTER TABLE records ADD COLUMN program TEXT NOT NULL DEFAULT ''"},
        // 2 to 3: the database refuses to change or remove a signed record, and a record keeps
        // why it was signed with a test set past its calibration.
        Joined({"ALTER TABLE records ADD COLUMN test_set_overdue_reason TEXT NOT NULL DEFAULT "
                "''"},
               Guards),
        // 3 to 4: a listing of the whole archive reads the index of the listed columns.
        {ListedIndex},
        // 4 to 5: the due list reads the index of its groups' keys.
        {tables::StandingIndex},
    },
};

class SqliteConnection : public sql::Connection
{
public:
    // made: set when the file is made here.
    SqliteConnection(const std::string& path, bool create, std::chrono::milliseconds wait,
                     bool& made)
        : m_location(path), m_wait(wait)
    {
        std::error_code error;
        const bool exists = std::filesystem::exists(path, error);
        if (!exists && !create) {
            throw ArchiveError("no archive at " + path + " (nothing has been signed into it)");
        }
        made = !exists;
        if (!exists) {
            MakePrivately(path);
        }
        // An inspector's copy may be one they cannot write: read, never changed.
        m_readOnly = !create && ::access(path.c_str(), W_OK) != 0;
        const int flags = (m_readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                          SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
        // A copy without its write-ahead log, which its reader could not make beside it, is read
        // as it stands: nothing can change it while it is read.
        const bool immutable = m_readOnly && !std::filesystem::exists(path + "-wal", error);
        const std::string name =
            immutable ? "file:" + UriPath(path) + "?immutable=1" : "file:" + UriPath(path);
        if (sqlite3_open_v2(name.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            const std::string message = m_db != nullptr ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw ArchiveError(OneLine("cannot open the archive " + path + ": " + message));
        }
        try {
            // A damaged file must not be able to widen what SQL does to it.
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            sqlite3_busy_timeout(m_db, static_cast<int>(wait.count()));
            // Each commit waits for the disk: a chain head printed once a record is signed
            // must survive a power cut, or the noted head would later read as tampering.
            if (!m_readOnly) {
                Exec("PRAGMA synchronous = FULL");
            }
        } catch (...) {
            sqlite3_close(m_db);
            throw;
        }
    }
    ~SqliteConnection() override { sqlite3_close(m_db); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    const std::string& Location() const override { return m_location; }
    char PlaceholderMark() const override { return '?'; }
    std::unique_ptr<sql::Rows> Query(const std::string& sql,
                                     const std::vector<sql::Value>& values) override
    {
        return std::make_unique<SqliteRows>(m_db, m_location, m_wait, sql, values);
    }
    void Exec(const std::string& sql) override
    {
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            SqliteFail(m_db, m_location, m_wait);
        }
    }
    void Rollback() override { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); }

    // Writers take the file's write lock before they read the chain head; the write-ahead log
    // lets readers go on meanwhile.
    std::string WriteBegin() const override { return "BEGIN IMMEDIATE"; }
    std::string HeadLock() const override { return {}; }
    std::string ReadBegin() const override { return "BEGIN"; }
    std::string ChangeBegin() const override { return "BEGIN IMMEDIATE"; }
    bool HasTable(const std::string& name) override
    {
        SqliteRows find(m_db, m_location, m_wait,
                        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1",
                        {name});
        find.Next();
        return find.Int(0) != 0;
    }
    bool Vacant() override
    {
        SqliteRows count(m_db, m_location, m_wait, "SELECT count(*) FROM sqlite_master", {});
        count.Next();
        return count.Int(0) == 0;
    }
    std::string ForeignTables() const override { return "another program's tables"; }
    // Kept across opens; it has to be set outside a transaction.
    void BeforeMaking() override { Exec("PRAGMA journal_mode = WAL"); }
    bool ReadOnly() const override { return m_readOnly; }
    const sql::Schema& Tables() const override { return SqliteTables; }

private:
    // The file made empty, readable by its owner alone (SQLite gives its log files the file's
    // mode), in folders made for it alone: the records of a shop are not every local user's.
    void MakePrivately(const std::string& path)
    {
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        std::vector<std::filesystem::path> made;
        std::error_code error;
        for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, error);
             at = at.parent_path()) {
            made.push_back(at);
            if (at == at.parent_path()) {
                break;
            }
        }
        for (auto at = made.rbegin(); at != made.rend(); ++at) {
            if (::mkdir(at->c_str(), 0700) != 0 && errno != EEXIST) {
                throw ArchiveError(OneLine("cannot make the folder " + at->string() +
                                           " for the archive: " + std::strerror(errno)));
            }
        }
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file < 0 && errno != EEXIST) {
            throw ArchiveError(
                OneLine("cannot make the archive " + path + ": " + std::strerror(errno)));
        }
        if (file >= 0) {
            ::close(file);
        }
    }

    std::string m_location;
    std::chrono::milliseconds m_wait;
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
};

} // namespace

std::unique_ptr<Archive> OpenSqliteArchive(const std::string& path, bool create,
                                           std::chrono::milliseconds wait)
{
    bool made = false;
    auto connection = std::make_unique<SqliteConnection>(path, create, wait, made);
    return sql::OpenSqlArchive(std::move(connection), create, made);
}

} // namespace records
