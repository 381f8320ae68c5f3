#include "records/sql_archive.h"

#include "records/chain.h"
#include "records/signing.h"
#include "records/tables.h"
#include "records/transaction.h"

#include <algorithm>
#include <optional>

namespace records::sql {

Value Number(std::optional<std::int64_t> value)
{
    return value ? Value(*value) : Value();
}

Value Number(std::optional<double> value)
{
    return value ? Value(*value) : Value();
}

void Connection::EachRow(const std::string& sql, const std::vector<Value>& values,
                         const std::function<void(const Rows&)>& each)
{
    const std::unique_ptr<Rows> rows = Query(sql, values);
    while (rows->Next()) {
        each(*rows);
    }
}

std::string Connection::Placeholder(int n) const
{
    // Not mark + text, which GCC 12 misreads as an overlapping copy (-Wrestrict).
    return std::string(1, PlaceholderMark()).append(std::to_string(n));
}

void Connection::CommitSigning(const StoredRecord&)
{
    Exec("COMMIT");
}

namespace {

// A row of Rows as the shared reader reads it.
struct Row
{
    const Rows& rows;
    std::int64_t Int(int column) const { return rows.Int(column); }
    double Double(int column) const { return rows.Double(column); }
    std::string_view View(int column) const { return rows.View(column); }
    bool Null(int column) const { return rows.Null(column); }
};

StoredRecord Read(const Rows& rows, bool listed)
{
    return tables::ReadRecord(Row{rows}, listed);
}

// columns ("id, signed_at, ...") each named as of table: "r.id, r.signed_at, ...".
std::string Qualified(std::string_view table, std::string_view columns)
{
    std::string qualified;
    for (std::size_t at = 0; at < columns.size();) {
        const std::size_t end = std::min(columns.find(", ", at), columns.size());
        qualified.append(qualified.empty() ? "" : ", ").append(table).append(".");
        qualified.append(columns.substr(at, end - at));
        at = end + 2;
    }
    return qualified;
}

class SqlArchive : public Archive
{
public:
    SqlArchive(std::unique_ptr<Connection> connection, bool create, bool made)
        : m_db(std::move(connection)), m_made(made)
    {
        Prepare(create);
    }

    StoredRecord Append(const Signing& signing) override
    {
        CheckSigning(signing);
        Transaction transaction = Begin(m_db->WriteBegin());
        const ChainHead head = ReadHead(m_db->HeadLock());
        if (signing.supersedes) {
            RefuseSuperseding(signing);
        }
        const StoredRecord record = Sealed(signing, head.lastId + 1, head.hash, SigningTime());
        RefuseDuplicate(signing, record.contentHash);
        const KeyFields& key = record.key;
        std::string insert =
            std::string("INSERT INTO records (") + tables::RecordColumns + ", sheet_file) VALUES (";
        constexpr int Values = 19;
        for (int n = 1; n <= Values; ++n) {
            insert += (n == 1 ? "" : ", ") + P(n);
        }
        insert += ")";
        Query(insert,
              {record.id, record.signedAt, key.aircraft, key.instrumentPart, key.instrumentSerial,
               key.kind, key.testDate, key.technician, key.certificate, key.verdict,
               Number(key.maxAltitudeFeet), Number(record.supersedes), record.reason,
               record.program, record.contentHash, record.previousHash, record.chainHash,
               record.testSetOverdueReason, record.sheetFile});
        Query("UPDATE chain_head SET last_id = " + P(1) + ", hash = " + P(2) + " WHERE one = 1",
              {record.id, record.chainHash});
        transaction.Commit([&] { m_db->CommitSigning(record); });
        return record;
    }

    std::optional<StoredRecord> Find(std::int64_t id) override
    {
        const std::unique_ptr<Rows> found =
            Query(std::string("SELECT ") + tables::RecordColumns +
                      ", sheet_file FROM records WHERE id = " + P(1),
                  {id});
        if (!found->Next()) {
            return std::nullopt;
        }
        return Read(*found, false);
    }

    std::optional<std::int64_t> SupersededBy(std::int64_t id) override
    {
        const std::unique_ptr<Rows> later = Query(
            "SELECT id FROM records WHERE supersedes = " + P(1) + " ORDER BY id LIMIT 1", {id});
        if (!later->Next()) {
            return std::nullopt;
        }
        return later->Int(0);
    }

    std::vector<StoredRecord> List(const Filter& filter) override
    {
        std::vector<StoredRecord> listed;
        if (filter.Whole()) {
            // The whole archive: room for as many as the chain head says it holds, so that
            // they are not all moved as the list grows. Only a hint, held to a sane size: the
            // head row may have been changed.
            constexpr std::int64_t MostReserved = 4000000;
            listed.reserve(
                static_cast<std::size_t>(std::clamp<std::int64_t>(Head().lastId, 0, MostReserved)));
        }
        // Each read in its place: a whole archive's records moved into it cost as much again.
        ReadListed(filter, [&](const Rows& rows) {
            tables::ReadRecordInto(Row{rows}, true, listed.emplace_back());
        });
        return listed;
    }

    void EachListed(const Filter& filter,
                    const std::function<void(const StoredRecord&)>& each) override
    {
        // One record read into again and again: its texts keep their room from row to row.
        StoredRecord record;
        ReadListed(filter, [&](const Rows& rows) {
            tables::ReadRecordInto(Row{rows}, true, record);
            each(record);
        });
    }

    std::optional<std::vector<StandingRecord>> Standing() override
    {
        // Only the keys of every record are read, from the index of the groups' keys in the
        // order it holds them, to number each group's latest; then the standing ones whole,
        // with the hash their link is checked against. The groups are named kind first, as the
        // index has them: by the aircraft first, SQLite's planner stepped the aircraft's index
        // and read each record's row beside it, sheet file and all.
        static const std::string query =
            "SELECT " + Qualified("r", tables::RecordColumns) +
            ", b.chain_hash FROM (SELECT id, row_number() OVER (PARTITION BY kind, aircraft, "
            "instrument_serial ORDER BY test_date DESC, id DESC) AS place FROM records c WHERE "
            "NOT EXISTS (SELECT 1 FROM records s WHERE s.supersedes = c.id)) latest JOIN records "
            "r ON r.id = latest.id LEFT JOIN records b ON b.id = r.id - 1 WHERE latest.place = 1 "
            "ORDER BY r.id";
        // The column after the record's.
        constexpr int BeforeChainHash = tables::SheetFileColumn;
        std::vector<StandingRecord> standing;
        Transaction transaction = Begin(m_db->ReadBegin());
        m_db->EachRow(query, {}, [&](const Rows& rows) {
            StandingRecord& record = standing.emplace_back();
            tables::ReadRecordInto(Row{rows}, true, record.record);
            if (!rows.Null(BeforeChainHash)) {
                record.beforeChainHash = rows.Text(BeforeChainHash);
            }
        });
        transaction.Commit();
        return standing;
    }

    ChainHead ForEach(const std::function<void(const StoredRecord&)>& each) override
    {
        // One read transaction: a record signed meanwhile is in both or in neither.
        Transaction transaction = Begin(m_db->ReadBegin());
        const ChainHead head = Head();
        m_db->EachRow(std::string("SELECT ") + tables::RecordColumns +
                          ", sheet_file FROM records ORDER BY id",
                      {}, [&](const Rows& rows) { each(Read(rows, false)); });
        transaction.Commit();
        return head;
    }

    ChainHead Head() override { return ReadHead(""); }

    const std::string& Location() const override { return m_db->Location(); }
    bool Made() const override { return m_made; }

private:
    std::string P(int n) const { return m_db->Placeholder(n); }

    std::unique_ptr<Rows> Query(const std::string& sql, const std::vector<Value>& values)
    {
        return m_db->Query(sql, values);
    }

    Transaction Begin(const std::string& begin)
    {
        return Transaction([this](const std::string& sql) { m_db->Exec(sql); },
                           [this] { m_db->Rollback(); }, begin);
    }

    // A transaction begun with begin, in transaction; none when begin is empty.
    void BeginIf(std::optional<Transaction>& transaction, const std::string& begin)
    {
        if (!begin.empty()) {
            transaction.emplace([this](const std::string& sql) { m_db->Exec(sql); },
                                [this] { m_db->Rollback(); }, begin);
        }
    }

    ChainHead ReadHead(const std::string& lock)
    {
        const std::unique_ptr<Rows> head =
            Query("SELECT last_id, hash FROM chain_head WHERE one = 1" + lock, {});
        if (!head->Next()) {
            throw ArchiveError(tables::LostHead(Location()));
        }
        return {head->Int(0), head->Text(1)};
    }

    // In one read transaction, a batch of rows at a time; each is given the rows one by one.
    void ReadListed(const Filter& filter, const std::function<void(const Rows&)>& each)
    {
        std::vector<std::string> values;
        const std::string where = tables::Where(
            filter, [this](int n) { return P(n); }, values);
        Transaction transaction = Begin(m_db->ReadBegin());
        m_db->EachRow(std::string("SELECT ") + tables::RecordColumns + " FROM records" + where +
                          " ORDER BY id",
                      std::vector<Value>(values.begin(), values.end()), each);
        transaction.Commit();
    }

    int Version()
    {
        const std::unique_ptr<Rows> version = Query("SELECT max(version) FROM velmora_schema", {});
        if (!version->Next() || version->Null(0)) {
            throw ArchiveError(tables::SchemaMissing(Location()));
        }
        return static_cast<int>(version->Int(0));
    }

    // Made on first use, refused when it is another program's or a newer version's, brought up
    // to date when older.
    void Prepare(bool create)
    {
        std::optional<Transaction> schema;
        BeginIf(schema, m_db->SchemaBegin());
        if (schema) {
            m_db->Exec(m_db->SchemaLock());
        }
        if (!m_db->HasTable("velmora_schema")) {
            if (!m_db->Vacant()) {
                throw ArchiveError(Location() + " is not a records archive: it holds " +
                                   m_db->ForeignTables());
            }
            if (!create) {
                // Only signing makes an archive: a reading command must not turn a stray empty
                // file into one.
                throw ArchiveError(Location() + " is not a records archive: it is empty "
                                                "(records add makes one)");
            }
            MakeTables();
        }
        const int version = Version();
        if (m_db->ReadOnly() && version >= 2 && version < SchemaVersion) {
            // Read as it is: its records read the same; it is brought up to date when it is
            // next opened by someone who may write it.
            return;
        }
        if (version > SchemaVersion) {
            throw ArchiveError(tables::SchemaNewer(Location(), version));
        }
        if (version < 1) {
            throw ArchiveError(tables::SchemaForeign(Location(), version));
        }
        if (version < SchemaVersion) {
            Migrate();
        }
        if (schema) {
            schema->Commit();
        }
    }

    void MakeTables()
    {
        m_db->BeforeMaking();
        std::optional<Transaction> change;
        BeginIf(change, m_db->ChangeBegin());
        // Another bench may have made them while this one waited for the lock.
        if (m_db->Vacant()) {
            for (const std::string& sql : m_db->Tables().create) {
                m_db->Exec(sql);
            }
            Query("INSERT INTO velmora_schema (version) VALUES (" + P(1) + ")",
                  {std::int64_t{SchemaVersion}});
            Query("INSERT INTO chain_head (one, last_id, hash) VALUES (1, 0, " + P(1) + ")",
                  {GenesisHash});
            m_made = true;
        }
        if (change) {
            change->Commit();
        }
        if (!m_db->HasTable("velmora_schema")) {
            throw ArchiveError(Location() + " is not a records archive: it holds " +
                               m_db->ForeignTables());
        }
    }

    // Each step in the transaction that sets its version, so that an archive is at one version
    // or the other; the version read again inside it, where another bench may have migrated.
    void Migrate()
    {
        std::optional<Transaction> change;
        BeginIf(change, m_db->ChangeBegin());
        const std::vector<std::vector<std::string>>& migrations = m_db->Tables().migrations;
        int version = Version();
        for (; version < SchemaVersion; ++version) {
            for (const std::string& sql : migrations.at(static_cast<std::size_t>(version - 1))) {
                m_db->Exec(sql);
            }
            Query("UPDATE velmora_schema SET version = " + P(1), {std::int64_t{version + 1}});
        }
        if (change) {
            change->Commit();
        }
    }

    void RefuseSuperseding(const Signing& signing)
    {
        const std::int64_t id = *signing.supersedes;
        const std::unique_ptr<Rows> corrected = Query(
            std::string("SELECT ") + tables::RecordColumns + " FROM records WHERE id = " + P(1),
            {id});
        if (!corrected->Next()) {
            throw SigningRefused(tables::NoneToSupersede(std::to_string(id)));
        }
        CheckCorrection(Read(*corrected, true), signing);
        const std::unique_ptr<Rows> later =
            Query("SELECT id FROM records WHERE supersedes = " + P(1), {id});
        if (later->Next()) {
            throw SigningRefused(
                tables::SupersededAlready(std::to_string(id), std::to_string(later->Int(0))));
        }
    }

    // The same sheet signed twice would stand twice.
    void RefuseDuplicate(const Signing& signing, const std::string& contentHash)
    {
        const std::unique_ptr<Rows> same =
            Query("SELECT id FROM records r WHERE content_hash = " + P(1) +
                      " AND NOT EXISTS (SELECT 1 FROM records s WHERE s.supersedes = r.id) ORDER "
                      "BY id LIMIT 1",
                  {contentHash});
        if (same->Next() && signing.supersedes != same->Int(0)) {
            throw SigningRefused(AlreadySigned(same->Int(0)));
        }
    }

    std::unique_ptr<Connection> m_db;
    bool m_made = false;
};

} // namespace

std::unique_ptr<Archive> OpenSqlArchive(std::unique_ptr<Connection> connection, bool create,
                                        bool made)
{
    return std::make_unique<SqlArchive>(std::move(connection), create, made);
}

} // namespace records::sql
