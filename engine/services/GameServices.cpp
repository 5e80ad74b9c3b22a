/*
 * Keeps achievements and scores in local records and, once Connect has set up a server, passes
 * reports on to it through a stored outbox. A report is checked and written to records_, then
 * Queue adds an outbox row and Flush posts the next row, one at a time. Answers arrive on the
 * transport's thread and wait in an inbox until Pump runs their handlers on its caller's thread,
 * so Pump must be called regularly. Callers' callbacks belong to the scene that asked: Later runs
 * them on its scheduler, and Deliver compares its ticket.
 */
#include "engine/services/GameServices.h"

#include <chrono>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/prefs/SqlitePrefsBackend.h"
#include "engine/services/HttpTransport.h"
#include "engine/services/ServiceScreenHost.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

std::int64_t SystemSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

using Json = nlohmann::json;

// Marks the scene that asked, so an answer never reaches the scene that replaced it.
struct ServicesTicket : SceneSystem {
    // 0 means this scene has not asked for anything yet; Ticket gives it a number on the first
    // request.
    std::uint64_t serial = 0;
};

// Three bytes become four digits, and a shorter tail is padded with '='. The bytes "AB" give v =
// 0x414200, whose 6-bit groups 16, 20 and 8 come out as "QUI="; "A" alone gives "QQ==".
std::string Base64(const std::string& bytes) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out += kDigits[(v >> k) & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Tells one game's replay from another's in the outbox's keys (the server itself goes by
// the replay's SHA-256).
std::string Fingerprint(const std::string& bytes) {
    // Each byte is mixed into 64 bits, where overflow simply wraps, and the length is added at the
    // end: a 3-byte replay ends in "-3". The same bytes give the same key, which is how a repeated
    // score report is recognised.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx-%zu", static_cast<unsigned long long>(h), bytes.size());
    return buf;
}

bool IsHex(const std::string& s, std::size_t n) {
    if (s.size() != n) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Takes 20 to 128 characters with no '=' padding. Online::Send joins the secret to the player with
// a colon inside a header, and neither a colon nor a line break passes here.
bool IsBase64Url(const std::string& s) {
    if (s.size() < 20 || s.size() > 128) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// What went wrong with an answer, one line for the log. The server's words are outside text.
std::string Why(const HttpResponse& r) {
    if (r.status == 0) return "no connection (" + OneLogLine(r.error, 120) + ")";
    std::string why = "the server answered " + std::to_string(r.status);
    // With false as the third argument a bad body gives a discarded value instead of an exception;
    // is_object is then false, and the log line shows the status alone.
    Json body = Json::parse(r.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_string())
        why += ": " + OneLogLine(body["error"].get<std::string>(), 200);
    return why;
}

// The server's answers are outside input: a field of the wrong kind reads as missing.
std::int64_t IntField(const Json& j, const char* key) {
    // On anything but an object, find returns end, so callers get 0 rather than an exception. A
    // rank sent as "3" or 3.0 also reads as 0.
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}
std::string TextField(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}
// Our own ids and names, which a report may carry in bytes that are not UTF-8.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Waits for later: the server could not be reached or is busy.
bool Transient(int status) { return status == 0 || status == 408 || status == 429 || status >= 500; }

// A name the server sent, made safe to show: no control characters, bounded.
std::string ShownName(const Json& j) {
    if (!j.is_string()) return "?";
    std::string out;
    for (unsigned char c : j.get<std::string>()) {
        if (c < 0x20 || c == 0x7f) continue;
        // Past 80 bytes the cut waits for the first byte of a character. With 79 plain letters and
        // then a two-byte letter, both its bytes are kept, making 81, and the next letter ends the
        // name.
        if (out.size() >= 80 && (c & 0xC0) != 0x80) break;  // between letters
        out += static_cast<char>(c);
    }
    return out.empty() ? "?" : out;
}

}  // namespace

// Exists only after a successful Connect; a null online_ means that everything stays on this
// device. All of it but the inbox belongs to the thread that calls Pump and the report methods.
struct GameServices::Online {
    // The one part shared with the transport's thread. Each transport callback holds its own
    // reference, so the inbox lives as long as an answer may still be put into it.
    struct Inbox {
        std::mutex mutex;
        std::vector<std::pair<std::uint64_t, HttpResponse>> answers;
    };
    struct Waiter {
        std::uint64_t ticket = 0;
        Callback done;
    };
    // A finished game with its replay, kept so that ReportScore can later find the proof for a
    // score.
    struct Kept {
        std::string scene, mode;
        std::int64_t score = 0;
        std::string bytes;
    };
    static constexpr std::size_t kKeptGames = 8;

    std::string server;
    std::unique_ptr<HttpTransport> transport;
    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    std::map<std::uint64_t, std::function<void(HttpResponse)>> waiting;
    std::uint64_t nextRequest = 1;
    std::optional<ServerPlayer> player;
    std::vector<Waiter> signIns;  // waiting for the server's new player
    std::map<std::int64_t, Waiter> rows;  // outbox rows whose report waits for its first answer
    // True from the post of an outbox row until its answer is handled; it keeps Flush from posting
    // the same row twice.
    bool sending = false;
    // Set when a row could not be delivered. Until Pump clears it at retryAt, Queue stores new
    // reports without trying to send them.
    bool retry = false;
    std::chrono::steady_clock::time_point retryAt;
    std::vector<Kept> kept;
    std::map<std::string, SharedBoard> shared;

    // The handler stays here under its id, and only the id and the inbox travel with the request,
    // so the transport's thread touches neither this object nor the handler. The caller gives just
    // the path in url. Sign-in goes out without an Authorization header because no player is known
    // yet.
    void Send(HttpRequest request, std::function<void(HttpResponse)> handler) {
        std::uint64_t id = nextRequest++;
        waiting[id] = std::move(handler);
        request.url = server + request.url;
        request.headers.push_back("Accept: application/json");
        if (!request.body.empty()) request.headers.push_back("Content-Type: application/json");
        if (player) request.headers.push_back("Authorization: Bearer " + player->player + ":" + player->secret);
        transport->Send(std::move(request), [inbox = inbox, id](HttpResponse r) {
            std::lock_guard<std::mutex> lock(inbox->mutex);
            inbox->answers.emplace_back(id, std::move(r));
        });
    }
};

std::unique_ptr<GameServices> GameServices::Open(const fs::path& dataDir, bool offline) {
    std::unique_ptr<ServiceRecords> records;
    try {
        records = ServiceRecords::OpenFile(dataDir / SqlitePrefsBackend::kFileName);
    } catch (const ServiceRecordsError& e) {
        Log::Error(std::string(e.what()) + "; achievements and scores of this run are not kept");
        // If the file cannot be opened the game still gets working records, but they last only as
        // long as this object.
        records = ServiceRecords::InMemory();
    }
    return std::make_unique<GameServices>(std::move(records), dataDir / kAnalyticsFile, offline);
}

std::unique_ptr<GameServices> GameServices::InMemory(bool offline, fs::path analyticsFile) {
    return std::make_unique<GameServices>(ServiceRecords::InMemory(), std::move(analyticsFile), offline);
}

GameServices::GameServices(std::unique_ptr<ServiceRecords> records, fs::path analyticsFile, bool offline)
    : clock(SystemSeconds), records_(std::move(records)), analytics_(std::move(analyticsFile)), offline_(offline) {}

GameServices::~GameServices() {
    // The transport's worker stops before the records it answers for go.
    online_.reset();
}

// When offline, or without a transport, online_ is left as it was and nothing is sent. A player
// stored earlier for this same server address is taken up again, which lets Authenticate skip the
// sign-in request.
void GameServices::Connect(const std::string& serverUrl, std::unique_ptr<HttpTransport> transport) {
    if (offline_ || !transport) return;
    online_ = std::make_unique<Online>();
    online_->server = serverUrl;
    online_->transport = std::move(transport);
    online_->player = records_->Player(serverUrl);
    analytics_.forward = [this](const std::string& name, const Analytics::Parameters& parameters) {
        // The server takes the level events only.
        if (name != "next_level" && name != "restart_level") return;
        Json params = Json::object();
        for (const auto& [key, value] : parameters) {
            // A ninth parameter or a name over 32 characters is left out, and the rest of the
            // event still goes.
            if (params.size() >= 8 || key.size() > 32) continue;
            params[key] = value;
        }
        Queue("/v1/events", Dump(Json{{"name", name}, {"params", params}}), "", nullptr);
    };
    Log::Info("game services: online at " + QuoteLogText(serverUrl, 120));
}

void GameServices::Pump() {
    if (!online_) return;
    std::vector<std::pair<std::uint64_t, HttpResponse>> answers;
    {
        std::lock_guard<std::mutex> lock(online_->inbox->mutex);
        // Takes the whole batch and frees the lock before any handler runs. Handlers may send
        // again, and a transport that answered at once would otherwise block on the same mutex.
        answers.swap(online_->inbox->answers);
    }
    for (auto& [id, answer] : answers) {
        auto it = online_->waiting.find(id);
        if (it == online_->waiting.end()) continue;
        // Taken out of the map before the call, so a handler runs at most once and is free to add
        // new requests.
        auto handler = std::move(it->second);
        online_->waiting.erase(it);
        if (handler) handler(std::move(answer));
    }
    if (online_->retry && std::chrono::steady_clock::now() >= online_->retryAt) {
        online_->retry = false;
        Flush();
    }
}

// Returns the number of the active scene, handing one out on its first request. If nextTicket_ is
// 5, this scene gets 5 and keeps it for later requests, while the next scene to ask gets 6.
// Without a scene the result is 0.
std::uint64_t GameServices::Ticket() {
    Scene* scene = engine_ ? engine_->activeScene() : nullptr;
    if (!scene) return 0;
    auto& t = scene->System<ServicesTicket>();
    if (t.serial == 0) t.serial = nextTicket_++;
    return t.serial;
}

// A callback whose scene is no longer the active one is dropped silently. Ticket 0 was taken with
// no scene to compare, so its callback runs regardless.
void GameServices::Deliver(std::uint64_t ticket, const Callback& done, bool ok) {
    if (!done) return;
    if (ticket != 0) {
        Scene* scene = engine_ ? engine_->activeScene() : nullptr;
        auto* t = scene ? scene->FindSystem<ServicesTicket>() : nullptr;
        if (!t || t->serial != ticket) return;
    }
    done(ok);
}

// Asks the server for a new player; online_ must be set. The answer counts only with status 201, a
// player of 32 hex digits and a well-formed secret. On success the player is stored before any
// caller hears of it.
void GameServices::SignInOnline(Callback done) {
    Online& on = *online_;
    on.signIns.push_back({Ticket(), std::move(done)});
    if (on.signIns.size() > 1) return;  // one request answers every caller
    HttpRequest rq;
    rq.method = "POST";
    rq.url = "/v1/players";
    rq.body = "{}";
    on.Send(std::move(rq), [this](HttpResponse r) {
        Online& on = *online_;
        Json body = r.status == 201 ? Json::parse(r.body, nullptr, false) : Json();
        bool ok = body.is_object() && body.contains("player") && body["player"].is_string() &&
                  body.contains("secret") && body["secret"].is_string() &&
                  IsHex(body["player"].get<std::string>(), 32) && IsBase64Url(body["secret"].get<std::string>());
        if (ok) {
            on.player = ServerPlayer{body["player"].get<std::string>(), body["secret"].get<std::string>()};
            records_->StorePlayer(on.server, *on.player);
            authenticated_ = true;
            Log::Info("game services: signed in as a new player");
        } else {
            Log::Warning("game services: sign-in failed, " +
                         (r.status == 201 ? std::string("the server's answer is not a player") : Why(r)));
        }
        // Moved out first because a callback may call Authenticate again: after a failure it then
        // finds an empty list and starts a fresh request instead of joining one that is over.
        auto waiters = std::move(on.signIns);
        on.signIns.clear();
        for (const auto& w : waiters) Deliver(w.ticket, w.done, ok);
        // Reports queued before sign-in, such as level events, have been held back by Flush until
        // now.
        if (ok) Flush();
    });
}

// The callback's true means sent, already known, or stored for later, not always accepted by the
// server. The ticket is taken at the start, so the answer is tied to the scene that reported.
void GameServices::Queue(const std::string& path, const std::string& body, const std::string& key, Callback done) {
    std::uint64_t ticket = Ticket();
    std::int64_t seq = records_->Enqueue(online_->server, path, body, key);
    if (seq <= 0) {
        // Sent or queued before (the same report again), or the store failed (logged).
        Later(0, [done = std::move(done), ok = seq == 0] {
            if (done) done(ok);
        });
        return;
    }
    if (online_->retry) {
        // The server is away: the report is kept, and that is the answer for now.
        Later(0, [done = std::move(done)] {
            if (done) done(true);
        });
        return;
    }
    // Waits for the row's first answer. Before sign-in Flush sends nothing, so the callback then
    // waits until the row has had its turn.
    if (done) online_->rows[seq] = {ticket, std::move(done)};
    Flush();
}

// Posts the next outbox row unless one is on its way, nobody is signed in or the outbox is empty.
// Each accepted or refused row calls Flush again, so one call works through the whole outbox; a
// row kept for later ends the chain until Pump retries.
void GameServices::Flush() {
    Online& on = *online_;
    if (!authenticated_ || !on.player || on.sending) return;
    std::optional<OutboxRow> row = records_->NextToSend(on.server);
    if (!row) return;
    on.sending = true;
    HttpRequest rq;
    rq.method = "POST";
    rq.url = row->path;
    rq.body = row->body;
    on.Send(std::move(rq), [this, seq = row->seq, path = row->path](HttpResponse r) {
        Online& on = *online_;
        on.sending = false;
        // Answers the row's caller, if one still waits. The entry goes first, so a row that is
        // sent again after its caller was told does not call back twice.
        auto finish = [this, seq](bool ok) {
            auto it = online_->rows.find(seq);
            if (it == online_->rows.end()) return;
            Online::Waiter w = std::move(it->second);
            online_->rows.erase(it);
            Deliver(w.ticket, w.done, ok);
        };
        // Three outcomes: 200 to 299 marks the row sent; no connection, 408, 429, 500 and up, or
        // 401 keep it for another try; any other status, such as 400, drops it.
        if (r.status >= 200 && r.status < 300) {
            records_->MarkSent(seq);
            Json body = Json::parse(r.body, nullptr, false);
            if (path == "/v1/scores" && body.is_object() && TextField(body, "status") == "verified")
                Log::Info("game services: score verified, rank " + std::to_string(IntField(body, "rank")));
            else if (path == "/v1/scores" && body.is_object() && TextField(body, "status") == "unverified")
                Log::Info("game services: score kept unverified: " + OneLogLine(TextField(body, "reason"), 200));
            finish(true);
            Flush();
            return;
        }
        if (Transient(r.status) || r.status == 401) {
            // Kept for later: nothing reported is lost to a server that is away or confused.
            Log::Info("game services: " + Why(r) + "; " + std::to_string(records_->PendingCount(on.server)) +
                      " reports wait");
            // With 401 the row is kept as well, but its own caller hears false.
            finish(r.status != 401);
            // Everything queued behind it waits too: kept, which is all its reporter hears.
            auto waiting = std::move(on.rows);
            on.rows.clear();
            for (const auto& [rowSeq, w] : waiting) Deliver(w.ticket, w.done, true);
            on.retry = true;
            // Too many at once: the server counts requests a second, so a second is enough.
            const double wait = r.status == 429 ? std::min(retrySeconds, 1.0) : retrySeconds;
            on.retryAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(wait * 1000));
            return;
        }
        Log::Warning("game services: a report was refused, " + Why(r));
        // A refused row must leave the outbox, or it would be posted again and hold up those
        // behind it.
        records_->Drop(seq);
        finish(false);
        Flush();
    });
}

void GameServices::KeepGame(const std::string& scene, const std::string& mode, std::int64_t score,
                            std::string replayBytes) {
    if (!online_) return;
    auto& kept = online_->kept;
    kept.push_back({scene, mode, score, std::move(replayBytes)});
    if (kept.size() <= Online::kKeptGames) return;
    // The oldest goes, unless it is the best of its mode: a best is what the game reports.
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        // A game loses its place as best to a higher score of the same scene and mode, or to an
        // equal score further back in the list. With 90, 90 and 50 for one mode, the second 90 is
        // the best and the first is erased. If every game is the best of its mode, none goes and
        // the list grows past kKeptGames.
        bool best = true;
        for (const auto& other : kept)
            if (&other != &*it && other.scene == it->scene && other.mode == it->mode && other.score >= it->score &&
                (other.score > it->score || &other > &*it))
                best = false;
        if (!best) {
            kept.erase(it);
            return;
        }
    }
}

// An empty mode lets a game of any mode in that scene prove a score. A board not defined here
// keeps its scores on this device, since ReportScore finds no proof for it.
void GameServices::DefineBoardGame(const std::string& board, const std::string& scene, const std::string& mode) {
    boardGames_[board] = {scene, mode};
}

// Null until the board's first good answer has been handled. The pointer leads into the map, where
// a later answer replaces the contents in place.
const SharedBoard* GameServices::Shared(const std::string& board) const {
    if (!online_) return nullptr;
    auto it = online_->shared.find(board);
    return it == online_->shared.end() ? nullptr : &it->second;
}

int GameServices::Queued() const { return online_ ? records_->PendingCount(online_->server) : 0; }

void GameServices::ReadBoards() {
    for (const std::string& board : leaderboardIds_) {
        // The board goes into the path: only our own identifiers' letters may.
        bool plain = !board.empty();
        for (char c : board) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        if (!plain) continue;
        HttpRequest rq;
        rq.url = "/v1/leaderboards/" + board;
        online_->Send(std::move(rq), [this, board](HttpResponse r) {
            Json body = r.status == 200 ? Json::parse(r.body, nullptr, false) : Json();
            // After a failed or odd answer the board read earlier stays as it was, and
            // sharedVersion_ does not move.
            if (!body.is_object()) {
                Log::Info("game services: cannot read the shared board " + QuoteLogText(board, 60) + ", " +
                          (r.status == 200 ? std::string("its answer is not a board") : Why(r)));
                return;
            }
            const std::string me = online_->player ? online_->player->player : "";
            // A missing field or one that is not an array gives no rows. Entries that are not
            // objects are skipped, and at most 100 rows are kept.
            auto rows = [&](const char* field) {
                std::vector<SharedRow> out;
                if (!body.contains(field) || !body[field].is_array()) return out;
                for (const Json& j : body[field]) {
                    if (!j.is_object() || out.size() >= 100) continue;
                    SharedRow row;
                    row.rank = IntField(j, "rank");
                    row.score = IntField(j, "score");
                    row.name = ShownName(j.contains("name") ? j["name"] : Json());
                    row.mine = !me.empty() && TextField(j, "player") == me;
                    out.push_back(std::move(row));
                }
                return out;
            };
            SharedBoard shared;
            shared.top = rows("top");
            shared.around = rows("around");
            if (body.contains("me") && body["me"].is_object()) shared.myRank = IntField(body["me"], "rank");
            // The around rows name no players: the one at the player's rank is theirs.
            for (SharedRow& row : shared.around) row.mine = row.mine || (shared.myRank && row.rank == *shared.myRank);
            for (SharedRow& row : shared.top) row.mine = row.mine || (shared.myRank && row.rank == *shared.myRank);
            online_->shared[board] = std::move(shared);
            // Changes with each stored board, so a screen can tell that there is something new to
            // show.
            ++sharedVersion_;
        });
    }
}

// Ticket, Deliver, Later and ScreenHost all reach the active scene through this pointer, so the
// engine must outlive its use here.
void GameServices::Attach(Engine& engine) {
    engine_ = &engine;
    engine.services = this;
}

// Adds to the ids defined before. As long as none are defined, ReportProgress accepts any id that
// is not empty.
void GameServices::DefineAchievements(const std::vector<std::string>& ids) { achievementIds_.insert(ids.begin(), ids.end()); }

void GameServices::DefineLeaderboards(const std::vector<std::string>& ids) { leaderboardIds_.insert(ids.begin(), ids.end()); }

void GameServices::Later(double delaySeconds, std::function<void()> fn) {
    Scene* scene = engine_ ? engine_->activeScene() : nullptr;
    // Without a scene there is no scheduler: fn runs at once, before Later returns, and the delay
    // is ignored. Callers must be ready for their callback at that point.
    if (!scene) {
        fn();
        return;
    }
    // No owner: the answer belongs to the scene, and goes with it.
    const Time& t = engine_->time();
    scene->scheduler().Invoke(nullptr, "GameServices", delaySeconds, std::move(fn), t.time, t.frameCount);
}

ServiceScreenHost* GameServices::ScreenHost() const {
    Scene* scene = engine_ ? engine_->activeScene() : nullptr;
    return scene ? scene->FindSystem<ServiceScreenHost>() : nullptr;
}

void GameServices::Activate() { activated_ = true; }

// Only a device with no player for this server asks the server. With a stored player the sign-in
// is local and then sends what waits in the outbox. Without a server, or when already signed in,
// the last branch answers after the same delay.
void GameServices::Authenticate(Callback done) {
    if (online_ && !authenticated_) {
        if (!online_->player) {
            SignInOnline(std::move(done));
            return;
        }
        // A player this device already has: reports wait in the outbox when the server is away.
        Later(kSignInSeconds, [this, done = std::move(done)] {
            authenticated_ = true;
            Log::Info("game services: signed in");
            if (done) done(true);
            Flush();
        });
        return;
    }
    Later(kSignInSeconds, [this, done = std::move(done)] {
        // Offline leaves authenticated_ as it is, and the callback gets that value.
        if (!offline_) authenticated_ = true;
        Log::Info(offline_ ? "game services: sign-in failed, no connection" : "game services: signed in");
        if (done) done(authenticated_);
    });
}

// The id must be known, the player signed in and the progress finite, since lround has no defined
// result for NaN or infinity. The local record comes first; only if it succeeds is anything
// queued.
void GameServices::ReportProgress(const std::string& achievementId, double progress, Callback done) {
    bool ok = authenticated_ && !achievementId.empty() &&
              (achievementIds_.empty() || achievementIds_.count(achievementId) > 0) && std::isfinite(progress);
    if (!ok)
        Log::Warning("game services: achievement \"" + achievementId +
                     (authenticated_ ? "\" is not one of this game's" : "\" reported while not signed in"));
    else
        ok = records_->ReportProgress(achievementId, static_cast<int>(std::lround(progress)));
    if (ok && online_) {
        // The server gets whole percents from 0 to 100: 49.6 becomes 50 and 149.6 becomes 100. The
        // percent is part of the key, so 50 reported again is a repeat, while 51 is a new report.
        int percent = std::clamp(static_cast<int>(std::lround(progress)), 0, 100);
        Queue("/v1/achievements", Dump(Json{{"id", achievementId}, {"progress", percent}}),
              "achievement:" + achievementId + ":" + std::to_string(percent), std::move(done));
        return;
    }
    Later(0, [done = std::move(done), ok] {
        if (done) done(ok);
    });
}

// The score goes into the local records first, and that result is what the caller hears when
// nothing is sent to the server.
void GameServices::ReportScore(std::int64_t score, const std::string& leaderboardId, Callback done) {
    bool ok = authenticated_ && !leaderboardId.empty() &&
              (leaderboardIds_.empty() || leaderboardIds_.count(leaderboardId) > 0);
    if (!ok)
        Log::Warning("game services: leaderboard \"" + leaderboardId +
                     (authenticated_ ? "\" is not one of this game's" : "\" reported while not signed in"));
    else
        ok = records_->ReportScore(leaderboardId, score, clock ? clock() : SystemSeconds());
    if (ok && online_) {
        // Only a score that comes with its game can go to the server: it ranks proven games.
        auto game = boardGames_.find(leaderboardId);
        const Online::Kept* proof = nullptr;
        // Runs from the newest game back, so of two games with the same score the later one is the
        // proof. A board without a defined game ends the loop before its first step.
        for (auto it = online_->kept.rbegin(); game != boardGames_.end() && it != online_->kept.rend(); ++it)
            if (it->score == score && it->scene == game->second.scene &&
                (game->second.mode.empty() || it->mode == game->second.mode)) {
                proof = &*it;
                break;
            }
        // With no matching game, or a replay over kMaxReplayBytes, the score just stays in the
        // local records.
        if (proof && proof->bytes.size() <= kMaxReplayBytes) {
            Json body{{"board", leaderboardId}, {"score", score}, {"replay", Base64(proof->bytes)}};
            // The key names the replay and not the score: one game is queued once per board, while
            // another game with an equal score still goes.
            Queue("/v1/scores", Dump(body), "score:" + leaderboardId + ":" + Fingerprint(proof->bytes),
                  std::move(done));
            return;
        }
    }
    Later(0, [done = std::move(done), ok] {
        if (done) done(ok);
    });
}

void GameServices::ShowAchievementsUI() {
    ServiceScreenHost* host = ScreenHost();
    if (host && host->showAchievements) host->showAchievements();
    else Log::Info("game services: achievements screen requested; this scene has none");
}

void GameServices::ShowLeaderboardUI() {
    // The requests only start here. Their answers come through a later Pump, so the screen opens
    // with the boards read before, if there are any.
    if (online_ && authenticated_) ReadBoards();
    ServiceScreenHost* host = ScreenHost();
    if (host && host->showLeaderboards) host->showLeaderboards();
    else Log::Info("game services: leaderboards screen requested; this scene has none");
}

// A second call destroys the service the first one returned, so a reference from an earlier call
// must not be kept.
ReviewService& GameServices::CreateReviewManager() {
    review_ = std::make_unique<ReviewService>(*this);
    return *review_;
}

}  // namespace eng
