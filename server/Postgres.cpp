/*
 * PostgreSQL access through libpq: a bounded pool lends connections to threads, and statements run
 * on them give results that free themselves. Failed connections and statements surface as
 * StoreError carrying the server's or libpq's message. A Lease returns its connection to the pool
 * when it ends, and Get repairs a broken one before lending it again. MigrateSchema brings the
 * tables up to the newest version over one such connection.
 */
#include "server/Postgres.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace srv {

PgResult::~PgResult() {
    if (r_) PQclear(r_);
}
int PgResult::rows() const { return PQntuples(r_); }
bool PgResult::null(int row, int col) const { return PQgetisnull(r_, row, col); }
// Copies the value, since libpq's memory goes with the result. SQL NULL reads as an empty string
// here and as 0 from number(), so only null() tells them apart.
std::string PgResult::text(int row, int col) const {
    return std::string(PQgetvalue(r_, row, col), PQgetlength(r_, row, col));
}
long long PgResult::number(int row, int col) const { return std::atoll(PQgetvalue(r_, row, col)); }
std::string PgResult::bytes(int row, int col) const {
    size_t n = 0;
    // Exec asks for results as text, so a bytea arrives escaped: "\x4142" becomes the two bytes
    // 0x41 0x42. The decoded buffer is libpq's and goes back through PQfreemem.
    unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r_, row, col)), &n);
    if (!b) throw StoreError("postgresql: a stored replay could not be read");
    std::string out(reinterpret_cast<char*>(b), n);
    PQfreemem(b);
    return out;
}

PgConnection::PgConnection(const std::string& conninfo) {
    c_ = PQconnectdb(conninfo.c_str());
    if (PQstatus(c_) != CONNECTION_OK) {
        // libpq's message names the host and the cause, never the password.
        std::string why = PQerrorMessage(c_);
        // A failed attempt still leaves an object to free, and the destructor does not run when
        // the constructor throws. The message was copied first because it belongs to the
        // connection.
        PQfinish(c_);
        c_ = nullptr;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        throw StoreError("postgresql: " + why);
    }
    // libpq prints notices to stderr by default; MigrateSchema would cause one each time its
    // version table already exists.
    PQsetNoticeProcessor(c_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
    if (c_) PQfinish(c_);
}

void PgConnection::EnsureOpen() {
    // PQstatus gives the last known state without asking the server. A reset that fails is not
    // reported here; the next Exec throws instead.
    if (PQstatus(c_) != CONNECTION_OK) PQreset(c_);
}

PgResult PgConnection::Exec(const std::string& sql, const std::vector<PgValue>& values) {
    std::vector<const char*> data;
    std::vector<int> lengths, formats;
    for (const PgValue& v : values) {
        // A null pointer sends SQL NULL. The pointers borrow from values, which outlives the call;
        // lengths count only for binary parameters.
        data.push_back(v.data ? v.data->data() : nullptr);
        lengths.push_back(v.data ? static_cast<int>(v.data->size()) : 0);
        formats.push_back(v.binary ? 1 : 0);
    }
    // Without values, plain text of our own (the schema steps hold several statements).
    pg_result* raw = values.empty() ? PQexec(c_, sql.c_str())
                                    : PQexecParams(c_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                                   data.data(), lengths.data(), formats.data(), 0);
    // Owned before the status check, so the throw below frees the result too.
    PgResult r(raw);
    const ExecStatusType st = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        // With no result at all, only the connection knows the reason.
        std::string why = raw ? PQresultErrorMessage(raw) : PQerrorMessage(c_);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        throw StoreError("postgresql: " + why);
    }
    return r;
}

PgPool::PgPool(std::string conninfo, int size) : conninfo_(std::move(conninfo)), size_(size) {
    // The first connection at once, so a wrong setting stops the start with its reason.
    idle_.push_back(std::make_unique<PgConnection>(conninfo_));
    // Counts idle and lent connections together with those still being opened; it may not exceed
    // size_.
    open_ = 1;
}

std::string PgPool::Describe() {
    Lease l = Get();
    // The server address is NULL over a Unix socket, hence the fallback text.
    PgResult r = l->Exec("SELECT current_database(), coalesce(inet_server_addr()::text, 'local socket'), "
                         "current_setting('port')");
    return "database " + r.text(0, 0) + " at " + r.text(0, 1) + " port " + r.text(0, 2);
}

PgPool::Lease PgPool::Get() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
    if (!idle_.empty()) {
        auto c = std::move(idle_.back());
        idle_.pop_back();
        // Reconnecting can take long, so it happens outside the lock; the connection is already
        // out of idle_ and no other thread can take it.
        lock.unlock();
        c->EnsureOpen();
        return Lease(*this, std::move(c));
    }
    // Claims the place before unlocking. With size_ 2 and one connection lent, two callers
    // arriving together open just one more, and the other waits.
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, std::make_unique<PgConnection>(conninfo_));
    } catch (...) {
        std::lock_guard again(m_);
        // Gives the claimed place back and wakes a waiter, who may now try to connect; otherwise
        // each failure would shrink the pool.
        --open_;
        cv_.notify_one();
        throw;
    }
}

PgPool::Lease::~Lease() {
    // A lease whose connection has been moved out has nothing to return.
    if (!c_) return;
    std::lock_guard lock(pool_.m_);
    pool_.idle_.push_back(std::move(c_));
    pool_.cv_.notify_one();
}

namespace {

// Each step moves the schema on by one version; a step once shipped is never changed.
const char* const kMigrations[] = {
    R"(CREATE TABLE players (
         id text PRIMARY KEY,
         secret_salt bytea NOT NULL,
         secret_hash bytea NOT NULL,
         name text,
         created timestamptz NOT NULL DEFAULT now());
       CREATE TABLE games (
         id bigserial PRIMARY KEY,
         sha256 bytea NOT NULL UNIQUE,
         player text NOT NULL REFERENCES players(id),
         board text NOT NULL,
         score bigint NOT NULL,
         verified boolean NOT NULL,
         build text NOT NULL,
         replay bytea NOT NULL,
         created timestamptz NOT NULL DEFAULT now());
       CREATE INDEX games_board_best ON games (board, player, score DESC, created) WHERE verified;
       CREATE TABLE achievements (
         player text NOT NULL REFERENCES players(id),
         id text NOT NULL,
         progress integer NOT NULL,
         unlocked boolean NOT NULL,
         PRIMARY KEY (player, id));
       CREATE TABLE events (
         id bigserial PRIMARY KEY,
         player text NOT NULL REFERENCES players(id),
         name text NOT NULL,
         params jsonb NOT NULL,
         created timestamptz NOT NULL DEFAULT now());)",
    // The lines a verified game cleared in one combo, when its replay shows it.
    R"(ALTER TABLE games ADD COLUMN lines integer;)",
};

}  // namespace

// Each pass applies at most one step in its own transaction. An empty database starts at 0, goes
// to 1 and then 2, and the third pass finds nothing to do and returns 2. The connection must not
// be inside a transaction already.
int MigrateSchema(PgConnection& db) {
    const int newest = static_cast<int>(std::size(kMigrations));
    for (;;) {
        db.Exec("BEGIN");
        try {
            // One key for every server of this database: they migrate one after another.
            db.Exec("SELECT pg_advisory_xact_lock(8420)");
            db.Exec("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)");
            // Read again on each pass under the lock, since another server may have migrated in
            // the meantime.
            PgResult r = db.Exec("SELECT version FROM schema_version");
            int version = 0;
            if (r.rows() == 0)
                db.Exec("INSERT INTO schema_version VALUES (0)");
            else
                version = static_cast<int>(r.number(0, 0));
            if (version > newest) {
                // The handler below rolls back a second time; outside a transaction that is only a
                // warning.
                db.Exec("ROLLBACK");
                throw StoreError("postgresql: the schema is at version " + std::to_string(version) +
                                 ", newer than this server's " + std::to_string(newest));
            }
            if (version == newest) {
                db.Exec("COMMIT");
                return version;
            }
            // Entry n leads from version n to n + 1. The new number commits together with the
            // step, so a failure leaves both as they were.
            db.Exec(kMigrations[version]);
            db.Exec("UPDATE schema_version SET version = $1", {static_cast<long long>(version + 1)});
            db.Exec("COMMIT");
        } catch (const StoreError&) {
            try {
                // A failure here, as on a lost connection, is swallowed so that the caller gets
                // the original error.
                db.Exec("ROLLBACK");
            } catch (const StoreError&) {
            }
            throw;
        }
    }
}

}  // namespace srv
