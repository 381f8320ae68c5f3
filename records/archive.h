// The archive of signed sheets: each record keeps a sheet file's exact bytes, its graded verdict
// and key fields, and two hashes, the document's and the chain's, so that a record changed,
// removed or moved by a database tool is found by Verify. Records are only ever appended: a
// correction is a new record that supersedes an old one and says why. One interface, two back
// ends: an SQLite file for one bench, a PostgreSQL database shared by a shop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// Anything that keeps the archive from answering: a file that is no archive or is damaged, a
// server out of reach, a refused password, a lost connection, a newer schema. what() is one
// line for the user, with no password in it.
class ArchiveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What a record says of its test, kept in columns of their own so that it can be searched
// without reading the sheets.
struct KeyFields
{
    std::string aircraft;
    std::string instrumentPart;
    std::string instrumentSerial;
    std::string kind; // the sheet kind's name: "altimeter"
    std::string testDate;
    std::string technician;
    std::string certificate;
    std::string verdict; // "PASS" or "FAIL"
    std::optional<double> maxAltitudeFeet;

    bool operator==(const KeyFields&) const = default;
};

// What a signer hands the archive.
struct Signing
{
    std::string sheetFile; // the document's canonical bytes
    KeyFields key;
    std::optional<std::int64_t> supersedes;
    std::string reason;  // why the superseded record was corrected
    std::string program; // the program and version that graded it: "velmora 1.10"
    // Why a test made with a test set past its calibration due date is signed all the same;
    // empty for a test set in date.
    std::string testSetOverdueReason;
};

struct StoredRecord
{
    std::int64_t id = 0;  // 1, 2, 3 ...: the place in the chain
    std::string signedAt; // UTC, 2025-01-10T14:03:22Z
    KeyFields key;
    std::optional<std::int64_t> supersedes;
    std::string reason;
    // Empty for a record signed before archives kept it (records schema 1).
    std::string program;
    std::string sheetFile;            // empty when listed without it
    std::string contentHash;          // SHA-256 of sheetFile, hex
    std::string previousHash;         // the chain hash of the record before
    std::string chainHash;            // the chain head once this record was signed
    std::string testSetOverdueReason; // as Signing's; empty for any record signed before
};

// The record the chain ends with, as the archive keeps it beside the records.
struct ChainHead
{
    std::int64_t lastId = 0;
    std::string hash;
};

// A record that stands for its aircraft, instrument serial and kind, with what its link to the
// chain is checked against: the chain hash of the record signed before it, none when it is the
// first or that record is gone.
struct StandingRecord
{
    StoredRecord record; // without the sheet file
    std::optional<std::string> beforeChainHash;
};

struct Filter
{
    std::string aircraft;
    std::string serial;
    std::string kind;
    std::string since; // test dates, YYYY-MM-DD, inclusive
    std::string until;

    // Nothing picked: the whole archive.
    bool Whole() const
    {
        return aircraft.empty() && serial.empty() && kind.empty() && since.empty() && until.empty();
    }
};

// The version of the tables this program writes; an archive of a newer one is refused, an
// older one is brought up to it when it is opened. 2: each record names the program that
// graded it. 3: the database refuses to change or remove a signed record, and a record keeps
// why it was signed with a test set past its calibration. 4: a listing reads an index that
// holds every listed column, not the rows that hold the sheet files (SQLite: an index of its
// own; PostgreSQL: the primary key's, where it had one of its own since 2 that was passed over).
// 5: the due list finds each aircraft's, instrument's and kind's latest test in an index of
// those keys in that order, not by sorting every record.
inline constexpr int SchemaVersion = 5;

class Archive
{
public:
    virtual ~Archive() = default;
    // Stores the record under the chain's lock, in one transaction: it lands whole or not at
    // all. Throws ArchiveError (and SigningRefused for a superseded id that is not there).
    virtual StoredRecord Append(const Signing& signing) = 0;
    // With the sheet file.
    virtual std::optional<StoredRecord> Find(std::int64_t id) = 0;
    // The record that corrects record id, if any.
    virtual std::optional<std::int64_t> SupersededBy(std::int64_t id) = 0;
    // In order of signing, with the hashes but without the sheet files.
    virtual std::vector<StoredRecord> List(const Filter& filter) = 0;
    // What List gives, one record at a time, so that a listing of a whole shop's archive is not
    // held as records and again as its rows. This one reads it through List.
    virtual void EachListed(const Filter& filter,
                            const std::function<void(const StoredRecord&)>& each)
    {
        for (const StoredRecord& record : List(filter)) {
            each(record);
        }
    }
    // Of the records that no record supersedes, the latest test of each aircraft, instrument
    // serial and kind, a later signing of the same date winning, in order of signing: what
    // decides the due list, found without reading every record. Their test dates are as stored,
    // unchecked. Nothing when the archive cannot pick them out itself; the due list is then
    // made from List.
    virtual std::optional<std::vector<StandingRecord>> Standing() { return std::nullopt; }
    // Every record with its sheet file, in order of signing, one at a time, and the chain
    // head, all as they stood at one moment.
    virtual ChainHead ForEach(const std::function<void(const StoredRecord&)>& each) = 0;
    virtual ChainHead Head() = 0;
    // Where it is, for messages: a path, or the URL without its password.
    virtual const std::string& Location() const = 0;
    // Whether opening it made a new archive: a new SQLite file, or the tables of an empty
    // database.
    virtual bool Made() const = 0;
};

// A refusal of what was asked of an archive that works: a superseded record that is not there.
class SigningRefused : public ArchiveError
{
public:
    using ArchiveError::ArchiveError;
};

// The connection was lost while the record was committed: the server may have stored it. what()
// says how to find out; the record is the one that may be stored.
class CommitUnknown : public ArchiveError
{
public:
    CommitUnknown(const std::string& message, StoredRecord maybe)
        : ArchiveError(message), record(std::move(maybe))
    {}
    StoredRecord record;
};

// A database library's message as one line: a damaged file's own text (its schema) may be
// quoted in it, line breaks and all.
std::string OneLine(std::string_view message);

// A PostgreSQL database: a postgresql:// or postgres:// URL, the scheme in any case, or a
// connection string of keyword=value pairs ("host=shop dbname=records"). Any other text is an
// SQLite file's path, unless CheckLocation refuses it.
bool IsPostgresLocation(std::string_view location);
// Throws ArchiveError, with no password in it, for a text that names no archive: one that
// starts with another scheme ("postgresql:/host", "file:"), where a typing slip would
// otherwise sign into a stray local file, or a URL whose password a URL cannot carry as it is.
void CheckLocation(std::string_view location);
// location with any password replaced by "***": a URL's user part's (to its last '@') or a
// password= parameter's, or a connection string's password value.
std::string Redacted(std::string_view location);
// message with every password location holds replaced by "***", as written and as the client
// library reads it (percent-decoded, unquoted): a server's or the library's message may quote it.
std::string WithoutPasswords(std::string message, std::string_view location);
// location as the PostgreSQL client library reads it: the URL's scheme in small letters.
std::string ClientLocation(std::string_view location);
// $XDG_DATA_HOME/velmora/records.sqlite, or ~/.local/share/velmora/records.sqlite.
std::string DefaultLocation();
// The archive a command or a window uses: given when it names one, else $VELMORA_ARCHIVE, else
// DefaultLocation().
std::string ChosenLocation(const std::string& given);

// A PostgreSQL database or an SQLite file's path, checked by CheckLocation. create: an SQLite
// file that is not there is made (with its folder), which Made() then says; otherwise its
// absence is an ArchiveError. The schema is made on first use.
// wait: how long a writer waits for the chain's lock, held by another bench signing, before it
// gives up with a message and stores nothing.
inline constexpr std::chrono::milliseconds LockWait{60000};
std::unique_ptr<Archive> OpenArchive(const std::string& location, bool create,
                                     std::chrono::milliseconds wait = LockWait);
std::unique_ptr<Archive> OpenSqliteArchive(const std::string& path, bool create,
                                           std::chrono::milliseconds wait);
std::unique_ptr<Archive> OpenPostgresArchive(const std::string& url,
                                             std::chrono::milliseconds wait);

// The message of a writer that gave up waiting for the chain's lock.
std::string LockedMessage(const std::string& location, std::chrono::milliseconds wait);

} // namespace records
