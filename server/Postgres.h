// PostgreSQL through libpq: a small pool of connections shared by the request threads, every
// query with its values passed apart from its text, and the schema brought up to date at start.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace srv {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A value for a query: text, or bytes sent as binary (bytea); nullopt is NULL.
struct PgValue {
    std::optional<std::string> data;
    bool binary = false;
    PgValue() = default;
    PgValue(std::string s) : data(std::move(s)) {}
    PgValue(const char* s) : data(std::string(s)) {}
    PgValue(long long v) : data(std::to_string(v)) {}
    static PgValue Bytes(std::string b) {
        PgValue v(std::move(b));
        v.binary = true;
        return v;
    }
};

class PgResult {
public:
    explicit PgResult(pg_result* r) : r_(r) {}
    PgResult(PgResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    PgResult(const PgResult&) = delete;
    ~PgResult();
    int rows() const;
    bool null(int row, int col) const;
    std::string text(int row, int col) const;
    long long number(int row, int col) const;
    // A bytea column read in text form ("\x..." hex).
    std::string bytes(int row, int col) const;

private:
    pg_result* r_;
};

class PgConnection {
public:
    explicit PgConnection(const std::string& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgResult Exec(const std::string& sql, const std::vector<PgValue>& values = {});
    // Reconnects a connection the server dropped (a restart of PostgreSQL).
    void EnsureOpen();

private:
    pg_conn* c_ = nullptr;
};

class PgPool {
public:
    PgPool(std::string conninfo, int size);
    // Where it is connected, without the password: for the start line.
    std::string Describe();

    class Lease {
    public:
        Lease(PgPool& pool, std::unique_ptr<PgConnection> c) : pool_(pool), c_(std::move(c)) {}
        Lease(Lease&&) = default;
        ~Lease();
        PgConnection* operator->() { return c_.get(); }
        PgConnection& operator*() { return *c_; }

    private:
        PgPool& pool_;
        std::unique_ptr<PgConnection> c_;
    };
    Lease Get();

private:
    std::string conninfo_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    int open_ = 0, size_;
};

// Creates the tables or moves them on to the newest version, one transaction a step; servers
// starting together take turns. Returns the version now in force.
int MigrateSchema(PgConnection& db);

}  // namespace srv
