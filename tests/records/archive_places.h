// Fresh archives for the tests: an SQLite file in a folder of the test's own, or a database of
// a private PostgreSQL cluster started once per test program in a temporary folder (as the
// unprivileged user nobody when the tests run as root) and removed when the program ends. Each
// comes with the database's own command-line tool, to change it as someone with the file or
// the password could.
#pragma once

#include "records/archive.h"
#include "records/signing.h"
#include "sheets/sheet_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace records_test {

inline std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs a shell command; returns its exit status, or -1 when it did not exit.
inline int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A finished leak test: a verdict with nothing but the loss, so each document is quick to
// build; 40 ft passes, 150 ft fails.
inline sheets::SheetDocument LeakDocument(const std::string& aircraft, const std::string& serial,
                                          const std::string& date, double lossFeet = 40)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Leak;
    document.record.aircraft = aircraft;
    document.record.instrumentSerial = serial;
    document.record.date = date;
    document.record.certificate = "A&P 3456789";
    document.leak.lossFeet = lossFeet;
    return document;
}

// A finished overspeed warning test at 10000 ft of VMO 305 kt, where the warning must sound by
// VMO + 6 = 311 kt: heard at 310 it passes, at 312 it fails.
inline sheets::SheetDocument OverspeedDocument(const std::string& aircraft,
                                               const std::string& serial, const std::string& date,
                                               double warningKnots = 310)
{
    sheets::SheetDocument document = LeakDocument(aircraft, serial, date);
    document.kind = sheets::SheetKind::Overspeed;
    document.overspeed.vmoKnots = 305;
    document.overspeed.mmo = 0.77;
    document.overspeed.altitudesFeet = {10000};
    document.readings[{sheets::Test::Overspeed, "10000"}].first = warningKnots;
    return document;
}

// A finished vertical speed indicator test at 1000 ft/min, within ±200 ft/min: 1150 passes,
// 1250 fails.
inline sheets::SheetDocument VsiDocument(const std::string& aircraft, const std::string& serial,
                                         const std::string& date,
                                         double readingFeetPerMinute = 1150)
{
    sheets::SheetDocument document = LeakDocument(aircraft, serial, date);
    document.kind = sheets::SheetKind::Vsi;
    document.vsi.ratesFeetPerMinute = {1000};
    document.vsi.tolerances = {{0, 200}};
    document.readings[{sheets::Test::Vsi, "1000"}].first = readingFeetPerMinute;
    return document;
}

inline records::Signing LeakSigning(const std::string& aircraft, const std::string& serial,
                                    const std::string& date, double lossFeet = 40)
{
    return records::SigningOf(
        sheets::WriteSheetFile(LeakDocument(aircraft, serial, date, lossFeet)), "J. Smith");
}

class PostgresCluster
{
public:
    static PostgresCluster& Shared()
    {
        static PostgresCluster cluster;
        return cluster;
    }
    ~PostgresCluster() { Stop(); }

    // The URL of a new empty database, with its password.
    std::string NewDatabase(const std::string& name)
    {
        Start();
        PGconn* admin = PQconnectdb(Url("postgres").c_str());
        EXPECT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
        PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + name).c_str()));
        PGresult* made = PQexec(admin, ("CREATE DATABASE " + name).c_str());
        EXPECT_EQ(PQresultStatus(made), PGRES_COMMAND_OK) << PQerrorMessage(admin);
        PQclear(made);
        PQfinish(admin);
        return Url(name);
    }
    std::string Url(const std::string& database, const std::string& password = Password) const
    {
        return "postgresql://" + User + ":" + password + "@/" + database +
               "?host=" + m_dir.string();
    }
    // The same database as a connection string of keyword=value pairs.
    std::string KeywordValue(const std::string& database,
                             const std::string& password = Password) const
    {
        return "host=" + m_dir.string() + " user=" + User + " password='" + password +
               "' dbname=" + database;
    }
    bool Started() const { return m_started; }

    static inline const std::string User = "velmora";
    static inline const std::string Password = "bench-secret-7";

private:
    PostgresCluster() = default;

    // The server refuses to run as root; it runs as nobody in a folder nobody owns.
    std::string AsServer(const std::string& command) const
    {
        return ::geteuid() == 0 ? "runuser -u nobody -- " + command : command;
    }

    void Start()
    {
        if (m_started) {
            return;
        }
        const std::string bin = VELMORA_POSTGRES_BIN;
        // Short: the server's socket lives in it, and a socket's path has a small limit.
        std::string folder =
            (std::filesystem::temp_directory_path() / "velmora-pg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        m_dir = folder;
        const std::filesystem::path passwordFile = m_dir / "password";
        std::ofstream(passwordFile) << Password << '\n';
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            ASSERT_EQ(::chown(passwordFile.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        const std::filesystem::path data = m_dir / "data";
        ASSERT_EQ(Shell(AsServer(bin + "/initdb -D " + Quoted(data) + " -U " + User +
                                 " --pwfile=" + Quoted(passwordFile) +
                                 " -A scram-sha-256 -E UTF8 --locale=C --no-sync >" +
                                 Quoted(m_dir / "initdb.log") + " 2>&1")),
                  0)
            << "initdb failed; see " << (m_dir / "initdb.log");
        // Only a socket in the folder: no port to clash with anything; durability is not tested.
        std::ofstream(data / "postgresql.conf", std::ios::app)
            << "listen_addresses = ''\nunix_socket_directories = '" << m_dir.string()
            << "'\nfsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
        ASSERT_EQ(Shell(AsServer(bin + "/pg_ctl -D " + Quoted(data) + " -l " +
                                 Quoted(m_dir / "server.log") + " -w -t 60 start >/dev/null")),
                  0)
            << "the test server did not start; see " << (m_dir / "server.log");
        m_started = true;
    }

    void Stop()
    {
        if (m_started) {
            Shell(AsServer(std::string(VELMORA_POSTGRES_BIN) + "/pg_ctl -D " +
                           Quoted(m_dir / "data") + " -m immediate -w stop >/dev/null 2>&1"));
            m_started = false;
        }
        if (!m_dir.empty()) {
            std::error_code error;
            std::filesystem::remove_all(m_dir, error);
        }
    }

    std::filesystem::path m_dir;
    bool m_started = false;
};

} // namespace records_test
