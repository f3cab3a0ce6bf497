#pragma once

// A private PostgreSQL server for tests: a new cluster in a temporary folder, listening on a free
// port of 127.0.0.1 only (and on a socket inside that folder), with password logins for one
// superuser. Tests connect to it and to nothing else.
//
// The server binaries are Debian's (/usr/lib/postgresql/<version>/bin, the newest; PLANDECK_PG_BIN
// names another folder). PostgreSQL refuses to run as root: under root the server runs as the
// `postgres` system user, which then owns the folder. The server is a child of the test process and
// is told to stop when that process ends, even when it crashes; the kernel tells it when the thread
// that started it ends, so create it on a thread that lives as long as the server (the main thread).
//
// Everything that fails throws std::runtime_error with the reason and the server's own log.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class PgTestServer
{
public:
    PgTestServer();
    // Stops the server and removes its folder.
    ~PgTestServer();
    PgTestServer(const PgTestServer&) = delete;
    PgTestServer& operator=(const PgTestServer&) = delete;

    const std::string& Host() const { return host_; }
    uint16_t Port() const { return port_; }
    const std::string& User() const { return user_; }
    // Made up for each server; tests check that no error text ever shows it.
    const std::string& Password() const { return password_; }
    const std::filesystem::path& Folder() const { return folder_; }

    // "Provider=PostgreSQL;Host=127.0.0.1;Port=…;Database=…;User ID=…;Password=…" for the layer.
    std::wstring ConnectionString(std::string_view database = "postgres") const;
    // Runs `sql` (any number of statements) on `database` as the superuser, straight through libpq.
    void Execute(std::string_view sql, std::string_view database = "postgres") const;
    void CreateDatabase(std::string_view name) const;

private:
    void Start();
    void Stop() noexcept;

    std::string host_ = "127.0.0.1";
    uint16_t port_ = 0;
    std::string user_ = "plandeck";
    std::string password_;
    std::filesystem::path folder_;
    std::filesystem::path bin_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool switchUser_ = false;
    pid_t pid_ = -1;
};
