// A private PostgreSQL server for the archive's benchmarks: a cluster made in a temporary
// folder, its socket there and no port, run as the unprivileged user nobody when the benchmark
// runs as root, stopped and removed when the program ends. It keeps the server's default
// durability (fsync on), so that a signing is measured as a shop's server commits it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class PostgresServer
{
public:
    static PostgresServer& Shared()
    {
        static PostgresServer server;
        return server;
    }
    ~PostgresServer()
    {
        if (m_started) {
            Run(AsServer(std::string(VELMORA_POSTGRES_BIN) + "/pg_ctl -D " +
                         Quoted(m_dir / "data") + " -m fast -w stop >/dev/null 2>&1"));
        }
        if (!m_dir.empty()) {
            std::error_code error;
            std::filesystem::remove_all(m_dir, error);
        }
    }

    // The URL of the benchmark's database, the empty text when the server could not start.
    const std::string& Url() const { return m_url; }

private:
    PostgresServer()
    {
        std::string folder =
            (std::filesystem::temp_directory_path() / "velmora-bench-pg-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) {
            return;
        }
        m_dir = folder;
        const std::filesystem::path passwordFile = m_dir / "password";
        std::ofstream(passwordFile) << Password << '\n';
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr || ::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 ||
                ::chown(passwordFile.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                return;
            }
        }
        const std::string bin = VELMORA_POSTGRES_BIN;
        const std::filesystem::path data = m_dir / "data";
        if (Run(AsServer(bin + "/initdb -D " + Quoted(data) + " -U velmora --pwfile=" +
                         Quoted(passwordFile) + " -A scram-sha-256 -E UTF8 --locale=C >" +
                         Quoted(m_dir / "initdb.log") + " 2>&1")) != 0) {
            return;
        }
        std::ofstream(data / "postgresql.conf", std::ios::app)
            << "listen_addresses = ''\nunix_socket_directories = '" << m_dir.string() << "'\n";
        if (Run(AsServer(bin + "/pg_ctl -D " + Quoted(data) + " -l " +
                         Quoted(m_dir / "server.log") + " -w -t 60 start >/dev/null")) != 0) {
            return;
        }
        m_started = true;
        if (Run(AsServer(bin + "/createdb -h " + Quoted(m_dir) + " -U velmora records")) == 0) {
            m_url = "postgresql://velmora:" + std::string(Password) +
                    "@/records?host=" + m_dir.string();
        }
    }

    static std::string Quoted(const std::filesystem::path& path)
    {
        std::string quoted = "'";
        for (char c : path.string()) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted + "'";
    }
    static int Run(const std::string& command)
    {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string AsServer(const std::string& command)
    {
        return ::geteuid() == 0
                   ? "PGPASSWORD=" + std::string(Password) + " runuser -u nobody -- " + command
                   : "PGPASSWORD=" + std::string(Password) + " " + command;
    }

    static constexpr const char* Password = "bench-secret-7";
    std::filesystem::path m_dir;
    std::string m_url;
    bool m_started = false;
};
