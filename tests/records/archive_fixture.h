// Each case of the archive runs on both back ends: a fresh SQLite file in a folder of the
// test's own, or a fresh database of the shared PostgreSQL cluster, with the database's own
// command-line tool at hand to change it as someone with the file or the password could.
#pragma once

#include "archive_places.h"
#include "records/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace records_test {

// The schema version as the database's tool prints it once an archive is up to date.
inline const std::string Current = std::to_string(records::SchemaVersion) + "\n";

enum class Backend
{
    Sqlite,
    Postgres,
};

class ArchiveTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        std::replace_if(
            name.begin(), name.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        if (GetParam() == Backend::Postgres) {
            // An unquoted name, as the server folds it.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](char c) { return static_cast<char>(std::tolower(c)); });
            m_location = PostgresCluster::Shared().NewDatabase(
                "t_" + std::string(name.substr(0, name.find('_'))) + "_" +
                std::to_string(++s_count));
        } else {
            m_dir = std::filesystem::temp_directory_path() /
                    ("velmora-records-" + std::to_string(::getpid()) + "-" + name);
            std::filesystem::create_directories(m_dir);
            m_location = (m_dir / "records.sqlite").string();
        }
    }
    void TearDown() override
    {
        if (!m_dir.empty()) {
            std::filesystem::remove_all(m_dir);
        }
    }

    std::unique_ptr<records::Archive> Open() const
    {
        return records::OpenArchive(m_location, true);
    }

    // sql run with the database's own command-line tool, as someone with the file or the
    // owner's password could: the database's guards on the signed records dropped first.
    void Tamper(const std::string& sql) const
    {
        const std::string command = ToolCommand(Unguarded() + sql);
        ASSERT_EQ(Shell(command + " >/dev/null"), 0) << command;
    }

    // sql run with the tool as it is; true when the database refused it.
    bool Refused(const std::string& sql) const
    {
        return Shell(ToolCommand(sql) + " >/dev/null 2>&1") != 0;
    }

    // The archive as the signing program leaves it: a chain head held by a writer, who is
    // stopped after holding it for seconds. Returns once the head is held.
    void HoldTheChain(int seconds) const
    {
        const std::string hold =
            GetParam() == Backend::Sqlite
                ? "sqlite3 " + Quoted(m_location) +
                      " 'BEGIN IMMEDIATE' 'UPDATE chain_head SET hash = hash' '.shell sleep " +
                      std::to_string(seconds) + "' 'COMMIT'"
                : "psql -X -q " + Quoted(m_location) +
                      " -c BEGIN -c 'SELECT 1 FROM chain_head FOR UPDATE' -c 'SELECT pg_sleep(" +
                      std::to_string(seconds) + ")' -c COMMIT";
        ASSERT_EQ(Shell("(" + hold + ") >/dev/null 2>&1 &"), 0);
        ::sleep(1);
    }

    // What the tool prints for a query: one line per row, its columns separated by '|'.
    std::string Tool(const std::string& sql) const
    {
        std::string text;
        std::FILE* pipe = ::popen(ToolCommand(sql).c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot run " << ToolCommand(sql);
            return text;
        }
        std::array<char, 256> buffer{};
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
            text.append(buffer.data(), got);
        }
        EXPECT_EQ(::pclose(pipe), 0) << ToolCommand(sql);
        return text;
    }

    // The archive as version 3 of the tables kept it: an SQLite archive without the index of
    // the listed columns; a PostgreSQL one with them in an index of their own beside a plain
    // primary key. Its guards stay, as version 3 had them.
    void MakeVersion3() const
    {
        Tool(GetParam() == Backend::Sqlite
                 ? "DROP INDEX records_listed; UPDATE velmora_schema SET version = 3"
                 : "ALTER TABLE records DROP CONSTRAINT records_pkey, ADD CONSTRAINT records_pkey "
                   "PRIMARY KEY (id); CREATE INDEX records_listed ON records (id) INCLUDE "
                   "(signed_at, aircraft, instrument_part, instrument_serial, kind, test_date, "
                   "technician, certificate, verdict, max_altitude_feet, supersedes, reason, "
                   "program, content_hash, previous_hash, chain_hash, test_set_overdue_reason); "
                   "UPDATE velmora_schema SET version = 3");
    }

    // The archive as version 2 of the tables kept it: no guards, no overdue test set's reason.
    // (SQLite drops no column an index names.)
    void MakeVersion2() const
    {
        Tamper("DROP INDEX IF EXISTS records_listed; ALTER TABLE records DROP COLUMN "
               "test_set_overdue_reason; UPDATE velmora_schema SET version = 2");
    }

    // The archive as version 1 of the tables kept it: no program column. Its records must have
    // been signed without a program, as version 1 signed them.
    void MakeVersion1() const
    {
        Tamper("DROP INDEX IF EXISTS records_listed; ALTER TABLE records DROP COLUMN "
               "test_set_overdue_reason; ALTER TABLE records DROP COLUMN program; UPDATE "
               "velmora_schema SET version = 1");
    }

    std::string m_location;

private:
    std::string Unguarded() const
    {
        return GetParam() == Backend::Sqlite
                   ? "DROP TRIGGER IF EXISTS records_never_updated; DROP TRIGGER IF EXISTS "
                     "records_never_deleted; DROP TRIGGER IF EXISTS chain_head_never_deleted; "
                   : "DROP TRIGGER IF EXISTS records_stay ON records; DROP TRIGGER IF EXISTS "
                     "records_stay_whole ON records; DROP TRIGGER IF EXISTS chain_head_stays ON "
                     "chain_head; ";
    }

    std::string ToolCommand(const std::string& sql) const
    {
        return GetParam() == Backend::Sqlite ? "sqlite3 " + Quoted(m_location) + " " + Quoted(sql)
                                             : "psql -X -q -A -t -v ON_ERROR_STOP=1 " +
                                                   Quoted(m_location) + " -c " + Quoted(sql);
    }

    std::filesystem::path m_dir;
    static inline int s_count = 0;
};

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

} // namespace records_test
