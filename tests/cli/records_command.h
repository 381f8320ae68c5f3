// The records commands run in process on an SQLite archive in a folder of the test's own, made
// for each test and removed after it.
#pragma once

#include "cli_run.h"
#include "sheets/document.h"
#include "sheets/sheet_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

// Fixture that gives each test its own folder and archive path, with helpers to write a sheet and
// run a records command on that archive.
class RecordsCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("velmora-records-cli-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::create_directories(m_dir);
        // Path reads m_dir, so this must follow its assignment. Only the path is set here; no
        // archive is created.
        m_archive = Path("records.sqlite");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // A leak sheet file; without a loss it is INCOMPLETE.
    std::string Sheet(const std::string& name, const std::string& aircraft,
                      std::optional<double> lossFeet, const sheets::AppliedPressures& applied = {},
                      const std::string& date = "2025-01-10") const
    {
        sheets::SheetDocument document;
        document.kind = sheets::SheetKind::Leak;
        document.record.aircraft = aircraft;
        document.record.instrumentSerial = "4471";
        document.record.date = date;
        document.record.certificate = "A&P 3456789";
        document.leak.lossFeet = lossFeet;
        document.applied = applied;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(Path(name), std::ios::binary) << sheets::WriteSheetFile(document);
        return Path(name);
    }

    CliRun Records(std::vector<std::string> args) const
    {
        // Tests pass just the subcommand and its options; the copy taken by value gets "records"
        // in front and the archive behind.
        args.insert(args.begin(), "records");
        args.insert(args.end(), {"--archive", m_archive});
        return Cli(args);
    }

    // Open to the tests, which need it when they run a command without the Records helper.
    std::string m_archive;

private:
    std::filesystem::path m_dir;
};
