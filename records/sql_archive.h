// The archive's flow written once over SQL: signing under the chain's lock, finding, listing,
// reading every record at one moment, and making or bringing up to date the tables. A back end
// gives a Connection: how it runs a statement and reads its rows, how its transactions take
// the chain's lock, how its placeholders are spelt and its errors said, and the SQL of its
// tables; nothing else of the archive is written twice.
#pragma once

#include "records/archive.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace records::sql {

// A value bound to a statement: SQL NULL, an integer, a real or a text. A text is viewed, not
// held: it lives as long as the call it is given to.
using Value = std::variant<std::monostate, std::int64_t, double, std::string_view>;

Value Number(std::optional<std::int64_t> value);
Value Number(std::optional<double> value);

// The rows a statement answers, read one at a time: Next moves to the next and says whether
// there is one; the columns are read as the back end reads them.
class Rows
{
public:
    virtual ~Rows() = default;
    virtual bool Next() = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual double Double(int column) const = 0;
    // The text as the back end holds it, until the next row.
    virtual std::string_view View(int column) const = 0;
    std::string Text(int column) const { return std::string(View(column)); }
    virtual bool Null(int column) const = 0;
};

// The tables of a back end: what makes them new, and the steps that bring each older version
// up to the next (entry i from version i + 1), each run in the transaction that sets the new
// version.
struct Schema
{
    std::vector<std::string> create;
    std::vector<std::vector<std::string>> migrations;
};

// One connection to one archive, in its back end's dialect. Every call throws ArchiveError
// with the back end's message, a lock waited for in vain said by LockedMessage.
class Connection
{
public:
    virtual ~Connection() = default;

    // Where it is, for messages: a path, or the URL without its password.
    virtual const std::string& Location() const = 0;
    // What marks a numbered placeholder in the back end's statements: '?' for "?1", '$' for "$1".
    virtual char PlaceholderMark() const = 0;
    // The nth value's placeholder in a statement's text.
    std::string Placeholder(int n) const;
    // A statement with its values bound, its rows read one at a time.
    virtual std::unique_ptr<Rows> Query(const std::string& sql,
                                        const std::vector<Value>& values) = 0;
    // A statement without values and without rows: BEGIN, COMMIT, the tables' SQL.
    virtual void Exec(const std::string& sql) = 0;
    // Ends the transaction without throwing, whatever state the connection is in.
    virtual void Rollback() = 0;
    // Every row of sql with its values, run in a transaction of ReadBegin, read as they come
    // where the back end would otherwise hold them all: a whole archive's sheet files, or its
    // listing, are more than a listing should hold.
    virtual void EachRow(const std::string& sql, const std::vector<Value>& values,
                         const std::function<void(const Rows&)>& each);
    // Commits a signing; a back end that can lose the answer says the record may be stored.
    virtual void CommitSigning(const StoredRecord& record);

    // The transaction a signing runs in, and what a query of the chain head adds to lock it
    // until the commit: BEGIN IMMEDIATE takes SQLite's write lock at once; PostgreSQL locks the
    // head's row FOR UPDATE.
    virtual std::string WriteBegin() const = 0;
    virtual std::string HeadLock() const = 0;
    // The transaction in which the head and every record are read as they stood at one moment.
    virtual std::string ReadBegin() const = 0;

    // The transaction the whole check of the tables runs in, with the statement that locks the
    // schema, so that two benches opening at once make or migrate the tables once; empty when
    // the checks read without one (SQLite: a reader never waits for the write lock).
    virtual std::string SchemaBegin() const { return {}; }
    virtual std::string SchemaLock() const { return {}; }
    // The transaction that makes or migrates the tables; empty when it runs in SchemaBegin's.
    virtual std::string ChangeBegin() const { return {}; }
    // Whether the database holds a table of that name.
    virtual bool HasTable(const std::string& name) = 0;
    // Whether there is nothing of another program's where the tables would be made.
    virtual bool Vacant() = 0;
    // What a database that holds other tables than the archive's is said to hold.
    virtual std::string ForeignTables() const = 0;
    // Run outside any transaction before the tables are made (SQLite's journal mode).
    virtual void BeforeMaking() {}
    // An archive opened only to be read: never migrated, which only a writer may do.
    virtual bool ReadOnly() const { return false; }
    virtual const Schema& Tables() const = 0;
};

// The archive over connection. create: the tables are made when the database holds none
// (otherwise an empty one is refused); made: the back end made the file it is in.
std::unique_ptr<Archive> OpenSqlArchive(std::unique_ptr<Connection> connection, bool create,
                                        bool made);

} // namespace records::sql
