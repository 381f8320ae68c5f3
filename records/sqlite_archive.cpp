// The archive in one SQLite file. Writers take the file's write lock before they read the
// chain head (BEGIN IMMEDIATE), so two benches signing at once extend the chain one after the
// other; the write-ahead log lets readers go on meanwhile.
#include "records/archive.h"
#include "records/chain.h"
#include "records/signing.h"
#include "records/tables.h"
#include "records/transaction.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace records {

namespace {

class SqliteArchive;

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

class Statement
{
public:
    Statement(sqlite3* db, const std::string& location, const std::string& sql,
              std::chrono::milliseconds wait = LockWait)
        : m_db(db), m_location(location), m_wait(wait)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_statement,
                               nullptr) != SQLITE_OK) {
            Fail();
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int index, const std::string& text)
    {
        Check(sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
    }
    void Bind(int index, std::int64_t value)
    {
        Check(sqlite3_bind_int64(m_statement, index, value));
    }
    void Bind(int index, std::optional<std::int64_t> value)
    {
        Check(value ? sqlite3_bind_int64(m_statement, index, *value)
                    : sqlite3_bind_null(m_statement, index));
    }
    void Bind(int index, std::optional<double> value)
    {
        Check(value ? sqlite3_bind_double(m_statement, index, *value)
                    : sqlite3_bind_null(m_statement, index));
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
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_statement, column); }
    bool Null(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    std::string Text(int column) const
    {
        const unsigned char* text = sqlite3_column_text(m_statement, column);
        if (text == nullptr) {
            return {};
        }
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
    }
    double Double(int column) const { return sqlite3_column_double(m_statement, column); }
    // Listed: the key fields and the hashes; else the sheet file too.
    StoredRecord Record(bool listed) const { return tables::ReadRecord(*this, listed); }

private:
    void Check(int result)
    {
        if (result != SQLITE_OK) {
            Fail();
        }
    }
    [[noreturn]] void Fail()
    {
        if (sqlite3_errcode(m_db) == SQLITE_BUSY) {
            throw ArchiveError(LockedMessage(m_location, m_wait));
        }
        throw ArchiveError(OneLine(m_location + ": " + sqlite3_errmsg(m_db)));
    }

    sqlite3* m_db;
    const std::string& m_location;
    std::chrono::milliseconds m_wait;
    sqlite3_stmt* m_statement = nullptr;
};

const char* const CreateTables[] = {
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
const std::vector<const char*> Guards = {
    ("CREATE TRIGGER IF NOT EXISTS records_never_updated BEFORE UPDATE ON records BEGIN SELECT "
     "RAISE(ABORT, 'a signed record is never changed'); END"),
    ("CREATE TRIGGER IF NOT EXISTS records_never_deleted BEFORE DELETE ON records BEGIN SELECT "
     "RAISE(ABORT, 'a signed record is never removed'); END"),
    ("CREATE TRIGGER IF NOT EXISTS chain_head_never_deleted BEFORE DELETE ON chain_head BEGIN "
     "SELECT RAISE(ABORT, 'the chain head is never removed'); END"),
    // Not a guard, but of the same version: a sheet signed already is found at once.
    "CREATE INDEX IF NOT EXISTS records_content_hash ON records (content_hash)",
};

const std::vector<const char*> Version3 = [] {
    std::vector<const char*> steps = {
        "ALTER TABLE records ADD COLUMN test_set_overdue_reason TEXT NOT NULL DEFAULT ''"};
    steps.insert(steps.end(), Guards.begin(), Guards.end());
    return steps;
}();

// Each entry brings the tables from version (its index + 1) to the next, in the transaction
// that sets the new version, so that an archive is at one version or the other.
const std::vector<std::vector<const char*>> Migrations = {
    // 1 to 2: each record names the program that graded it; one signed before has none. Added
    // last, where a new archive has it too.
    {"ALTER TABLE records ADD COLUMN program TEXT NOT NULL DEFAULT ''"},
    // 2 to 3: the database refuses to change or remove a signed record, and a record keeps why
    // it was signed with a test set past its calibration.
    Version3,
};

class SqliteArchive : public Archive
{
public:
    SqliteArchive(const std::string& path, bool create, std::chrono::milliseconds wait)
        : m_location(path), m_wait(wait)
    {
        std::error_code error;
        const bool exists = std::filesystem::exists(path, error);
        if (!exists && !create) {
            throw ArchiveError("no archive at " + path + " (nothing has been signed into it)");
        }
        m_made = !exists;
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
            Prepare(create);
        } catch (...) {
            sqlite3_close(m_db);
            throw;
        }
    }
    ~SqliteArchive() override { sqlite3_close(m_db); }

    StoredRecord Append(const Signing& signing) override
    {
        CheckSigning(signing);
        Transaction transaction = Begin("BEGIN IMMEDIATE");
        const ChainHead head = Head();
        if (signing.supersedes) {
            RefuseSuperseding(signing);
        }
        const StoredRecord record = Sealed(signing, head.lastId + 1, head.hash, SigningTime());
        RefuseDuplicate(signing, record.contentHash);
        Statement insert(m_db, m_location,
                         std::string("INSERT INTO records (") + tables::RecordColumns +
                             ", sheet_file) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                             "?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)");
        insert.Bind(1, record.id);
        insert.Bind(2, record.signedAt);
        const KeyFields& key = record.key;
        int index = 3;
        for (const std::string* text :
             {&key.aircraft, &key.instrumentPart, &key.instrumentSerial, &key.kind, &key.testDate,
              &key.technician, &key.certificate, &key.verdict}) {
            insert.Bind(index++, *text);
        }
        insert.Bind(11, key.maxAltitudeFeet);
        insert.Bind(12, record.supersedes);
        insert.Bind(13, record.reason);
        insert.Bind(14, record.program);
        insert.Bind(15, record.contentHash);
        insert.Bind(16, record.previousHash);
        insert.Bind(17, record.chainHash);
        insert.Bind(18, record.testSetOverdueReason);
        insert.Bind(19, record.sheetFile);
        insert.Step();
        Statement update(m_db, m_location,
                         "UPDATE chain_head SET last_id = ?1, hash = ?2 WHERE one = 1");
        update.Bind(1, record.id);
        update.Bind(2, record.chainHash);
        update.Step();
        transaction.Commit();
        return record;
    }

    std::optional<StoredRecord> Find(std::int64_t id) override
    {
        Statement select(m_db, m_location,
                         std::string("SELECT ") + tables::RecordColumns +
                             ", sheet_file FROM records WHERE id = ?1");
        select.Bind(1, id);
        if (!select.Step()) {
            return std::nullopt;
        }
        return select.Record(false);
    }

    std::optional<std::int64_t> SupersededBy(std::int64_t id) override
    {
        Statement select(m_db, m_location,
                         "SELECT id FROM records WHERE supersedes = ?1 ORDER BY id LIMIT 1");
        select.Bind(1, id);
        if (!select.Step()) {
            return std::nullopt;
        }
        return select.Int(0);
    }

    std::vector<StoredRecord> List(const Filter& filter) override
    {
        std::vector<StoredRecord> listed;
        if (filter.aircraft.empty() && filter.serial.empty() && filter.kind.empty() &&
            filter.since.empty() && filter.until.empty()) {
            // The whole archive: room for as many as the chain head says it holds, so that
            // they are not all moved as the list grows. Only a hint, held to a sane size: the
            // head row may have been changed.
            constexpr std::int64_t MostReserved = 4000000;
            listed.reserve(
                static_cast<std::size_t>(std::clamp<std::int64_t>(Head().lastId, 0, MostReserved)));
        }
        ReadListed(filter, [&](StoredRecord&& record) { listed.push_back(std::move(record)); });
        return listed;
    }

    void EachListed(const Filter& filter,
                    const std::function<void(const StoredRecord&)>& each) override
    {
        ReadListed(filter, [&](StoredRecord&& record) { each(record); });
    }

    ChainHead ForEach(const std::function<void(const StoredRecord&)>& each) override
    {
        // One read transaction: a record signed meanwhile is in both or in neither.
        Transaction transaction = Begin("BEGIN");
        const ChainHead head = Head();
        Statement select(m_db, m_location,
                         std::string("SELECT ") + tables::RecordColumns +
                             ", sheet_file FROM records ORDER BY id");
        while (select.Step()) {
            each(select.Record(false));
        }
        transaction.Commit();
        return head;
    }

    ChainHead Head() override
    {
        Statement select(m_db, m_location, "SELECT last_id, hash FROM chain_head WHERE one = 1");
        if (!select.Step()) {
            throw ArchiveError(tables::LostHead(m_location));
        }
        return {select.Int(0), select.Text(1)};
    }

    const std::string& Location() const override { return m_location; }
    bool Made() const override { return m_made; }

private:
    template <typename Each> void ReadListed(const Filter& filter, Each each)
    {
        std::vector<std::string> values;
        const std::string where = tables::Where(
            filter, [](int n) { return "?" + std::to_string(n); }, values);
        Statement select(m_db, m_location,
                         std::string("SELECT ") + tables::RecordColumns + " FROM records" + where +
                             " ORDER BY id");
        for (std::size_t i = 0; i < values.size(); ++i) {
            select.Bind(static_cast<int>(i + 1), values[i]);
        }
        while (select.Step()) {
            each(select.Record(true));
        }
    }

    Transaction Begin(const std::string& begin)
    {
        return Transaction([this](const std::string& sql) { Exec(sql.c_str()); },
                           [this] { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); },
                           begin);
    }

    void Exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            if (sqlite3_errcode(m_db) == SQLITE_BUSY) {
                throw ArchiveError(LockedMessage(m_location, m_wait));
            }
            throw ArchiveError(OneLine(m_location + ": " + sqlite3_errmsg(m_db)));
        }
    }

    int TableCount()
    {
        Statement count(m_db, m_location, "SELECT count(*) FROM sqlite_master");
        count.Step();
        return static_cast<int>(count.Int(0));
    }

    bool HasSchemaTable()
    {
        Statement find(m_db, m_location,
                       "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                       "'velmora_schema'");
        find.Step();
        return find.Int(0) != 0;
    }

    // Made on first use, refused when it is another program's or a newer version's, brought up
    // to date when older.
    void Prepare(bool create)
    {
        if (TableCount() == 0) {
            if (!create) {
                // Only signing makes an archive: a reading command must not turn a stray empty
                // file into one.
                throw ArchiveError(m_location + " is not a records archive: it is empty "
                                                "(records add makes one)");
            }
            m_made = true;
            // Kept across opens; it has to be set outside a transaction.
            Exec("PRAGMA journal_mode = WAL");
            Transaction transaction = Begin("BEGIN IMMEDIATE");
            // Another bench may have made them while this one waited for the lock.
            if (TableCount() == 0) {
                for (const char* sql : CreateTables) {
                    Exec(sql);
                }
                for (const char* sql : Guards) {
                    Exec(sql);
                }
                Statement version(m_db, m_location,
                                  "INSERT INTO velmora_schema (version) VALUES (?1)");
                version.Bind(1, std::int64_t{SchemaVersion});
                version.Step();
                Statement head(m_db, m_location,
                               "INSERT INTO chain_head (one, last_id, hash) VALUES (1, 0, ?1)");
                head.Bind(1, std::string(GenesisHash));
                head.Step();
            }
            transaction.Commit();
        }
        // Each commit waits for the disk: a chain head printed once a record is signed must
        // survive a power cut, or the noted head would later read as tampering.
        if (!m_readOnly) {
            Exec("PRAGMA synchronous = FULL");
        }
        if (!HasSchemaTable()) {
            throw ArchiveError(m_location +
                               " is not a records archive: it holds another program's tables");
        }
        const int version = Version();
        if (m_readOnly && version >= 2 && version < SchemaVersion) {
            // Read as it is: its records read the same; it is brought up to date when it is
            // next opened by someone who may write it.
            return;
        }
        if (version > SchemaVersion) {
            throw ArchiveError(tables::SchemaNewer(m_location, version));
        }
        if (version < SchemaVersion) {
            Migrate(version);
        }
    }

    int Version()
    {
        Statement select(m_db, m_location, "SELECT max(version) FROM velmora_schema");
        if (!select.Step() || select.Null(0)) {
            throw ArchiveError(tables::SchemaMissing(m_location));
        }
        return static_cast<int>(select.Int(0));
    }

    void Migrate(int from)
    {
        if (from < 1) {
            throw ArchiveError(tables::SchemaForeign(m_location, from));
        }
        Transaction transaction = Begin("BEGIN IMMEDIATE");
        for (int version = Version(); version < SchemaVersion; ++version) {
            for (const char* sql : Migrations[static_cast<std::size_t>(version - 1)]) {
                Exec(sql);
            }
            Statement update(m_db, m_location, "UPDATE velmora_schema SET version = ?1");
            update.Bind(1, std::int64_t{version + 1});
            update.Step();
        }
        transaction.Commit();
    }

    void RefuseSuperseding(const Signing& signing)
    {
        const std::int64_t id = *signing.supersedes;
        Statement select(m_db, m_location,
                         std::string("SELECT ") + tables::RecordColumns +
                             " FROM records WHERE id = ?1");
        select.Bind(1, id);
        if (!select.Step()) {
            throw SigningRefused(tables::NoneToSupersede(std::to_string(id)));
        }
        CheckCorrection(select.Record(true), signing);
        Statement later(m_db, m_location, "SELECT id FROM records WHERE supersedes = ?1");
        later.Bind(1, id);
        if (later.Step()) {
            throw SigningRefused(
                tables::SupersededAlready(std::to_string(id), std::to_string(later.Int(0))));
        }
    }

    // The same sheet signed twice would stand twice.
    void RefuseDuplicate(const Signing& signing, const std::string& contentHash)
    {
        Statement same(m_db, m_location,
                       "SELECT id FROM records r WHERE content_hash = ?1 AND NOT EXISTS (SELECT 1 "
                       "FROM records s WHERE s.supersedes = r.id) ORDER BY id LIMIT 1");
        same.Bind(1, contentHash);
        if (same.Step() && signing.supersedes != same.Int(0)) {
            throw SigningRefused(AlreadySigned(same.Int(0)));
        }
    }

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
    bool m_made = false;
    bool m_readOnly = false;
};

} // namespace

std::unique_ptr<Archive> OpenSqliteArchive(const std::string& path, bool create,
                                           std::chrono::milliseconds wait)
{
    return std::make_unique<SqliteArchive>(path, create, wait);
}

} // namespace records
