/*
 * Serves the leaderboard API over HTTP: it signs players in, checks submitted games by replaying
 * them, and answers with ranks, names and achievements. Mount binds each API route to an Impl
 * method that returns a status and a JSON body or throws, and the route wrapper turns exceptions
 * into error answers. Apart from NewPlayer, these methods begin with Authenticate, which also
 * counts the request against the player's limit. PostgreSQL keeps the lasting record, while Redis
 * keeps the rate counters and the sorted boards, which Rebuild can fill again from the games
 * table. Construction must finish before requests are served, because it starts libsodium and
 * migrates the schema.
 */
#include "server/Service.h"

#include <httplib.h>
#include <libpq-fe.h>
#include <sodium.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cwctype>
#include <iostream>
#include <locale.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "app/Replays.h"
#include "engine/core/LogText.h"
#include "engine/core/Replay.h"
#include "server/Postgres.h"
#include "server/Redis.h"

using nlohmann::json;

namespace srv {

namespace {

constexpr std::size_t kMaxReplayBytes = 1u << 20;
// A replay of 1 MiB takes 1398104 characters in base64, so it fits here with room for the other
// fields.
constexpr std::size_t kMaxScoreBody = 2u << 20;
constexpr std::size_t kMaxOtherBody = 4u << 10;
constexpr std::uint32_t kMaxReplaySteps = 3u * 60u * 60u * 30u;  // three hours at 30 steps a second
// Present in Redis once the boards have been filled. When it is missing, for instance after Redis
// lost its data, EnsureBoards fills them again.
constexpr const char* kReadyKey = "boards:ready";

// A request refused: its status and the one line the client is told.
struct Refusal {
    int status;
    std::string message;
};

// A leaderboard and the games it takes. Submit requires the replay's scene to match, and its mode
// too unless mode is empty here.
struct Board {
    const char* id;
    const char* scene;
    const char* mode;  // empty: any mode
};
// The ids are stored with each game and are part of the Redis keys, so changing one cuts the board
// off from the scores it already has.
constexpr Board kBoards[] = {
    {"leaderboard_zorvu_classic_leaderboard", "Stackrise", "rising"},
    {"leaderboard_zorvu_static_mode_leaderboard", "Stackrise", "static"},
    {"leaderboard_zorvu_math_mode_leaderboard", "Numoria", ""},
};
// Must stay equal to the id of the static entry in kBoards: games are stored under that id, and
// the Points achievements look them up by this one.
constexpr const char* kStaticBoard = "leaderboard_zorvu_static_mode_leaderboard";

// What a verified game must show before an achievement unlocks: points on the static board (the
// game reports its static best) or a combo of lines; none for the rest.
struct AchievementRule {
    const char* id;
    enum { Points, Lines, Reported } kind;
    long long threshold;
};
// ReportAchievement divides by the threshold of Points and Lines rules, so theirs must not be
// zero. The Reported rule skips that division.
constexpr AchievementRule kAchievements[] = {
    {"achievement_500_points", AchievementRule::Points, 500},
    {"achievement_1000_points", AchievementRule::Points, 1000},
    {"achievement_2000_points", AchievementRule::Points, 2000},
    {"achievement_3000_points", AchievementRule::Points, 3000},
    {"achievement_4000_points", AchievementRule::Points, 4000},
    {"achievement_5000_points", AchievementRule::Points, 5000},
    {"achievement_clear_three_lines", AchievementRule::Lines, 3},
    {"achievement_clear_four_lines", AchievementRule::Lines, 4},
    {"achievement_clear_five_lines", AchievementRule::Lines, 5},
    {"achievement_clear_six_lines", AchievementRule::Lines, 6},
    {"achievement_clear_seven_lines", AchievementRule::Lines, 7},
    {"achievement_zorvu", AchievementRule::Reported, 0},
};

const Board* FindBoard(const std::string& id) {
    for (const Board& b : kBoards)
        if (id == b.id) return &b;
    return nullptr;
}

// In a cluster the part between braces alone decides the slot, so whatever else is added to such a
// key, it stays with its board.
std::string BoardKey(const std::string& board) { return "board:{" + board + "}"; }

// Redis keeps one number per player: the score above, and below it how early it was reached, so
// equal scores rank by who reached them first. Exact in a double up to scores of 2^21.
constexpr double kTimeSpan = 4294967296.0;  // 2^32 seconds
constexpr long long kEpoch = 1704067200;     // 2024-01-01
// 2097151. Higher scores rank as this one, which keeps the combined value below 2^53, where a
// double still holds every whole number.
constexpr long long kMaxRankedScore = (1ll << 21) - 1;
std::string RankValue(long long score, long long createdEpoch) {
    const long long s = std::clamp(score, 0ll, kMaxRankedScore);
    const long long t = std::clamp(createdEpoch - kEpoch, 0ll, static_cast<long long>(kTimeSpan) - 1);
    // The time part shrinks as the game gets later. A score of 500 reached 10 seconds after kEpoch
    // gives 500 * 2^32 + 4294967285 = 2151778615285; reached at 20 seconds it gives 10 less and so
    // ranks below.
    const double v = static_cast<double>(s) * kTimeSpan + (kTimeSpan - 1 - static_cast<double>(t));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}
long long ScoreOf(const std::string& rankValue) {
    // The time part is always less than one whole kTimeSpan, so cutting off the fraction leaves
    // the score: 2151778615285 / 2^32 is 500.99..., hence 500. A score clamped by RankValue comes
    // back clamped.
    return static_cast<long long>(std::strtod(rankValue.c_str(), nullptr) / kTimeSpan);
}

std::string Hex(const unsigned char* p, std::size_t n) {
    // sodium_bin2hex also writes a terminating zero, which takes the extra byte and is then
    // dropped.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), p, n);
    out.pop_back();
    return out;
}

// Returns hex or unpadded URL-safe base64. 16 bytes in hex make 32 characters and 32 bytes in
// base64 make 43, the two lengths Authenticate insists on, so the sizes in NewPlayer and the
// checks there must change together.
std::string RandomToken(std::size_t bytes, bool hex) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    if (hex) return Hex(p, bytes);
    // The encoded length libsodium reports counts the terminating zero, hence the pop_back below.
    std::string out(sodium_base64_encoded_len(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), p, bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.pop_back();
    return out;
}

// The secret is 256 random bits, so a keyed BLAKE2b with a salt of its own per player is as
// strong as a slow password hash and leaves every request cheap to check.
std::string SecretHash(const std::string& secret, const std::string& salt) {
    unsigned char out[32];
    // The salt goes in as the BLAKE2b key. NewPlayer stores this result and Authenticate computes
    // it again, so a change to the output size or to the order of inputs would lock out every
    // existing player.
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                       reinterpret_cast<const unsigned char*>(salt.data()), salt.size());
    return std::string(reinterpret_cast<char*>(out), sizeof out);
}

// Accepts standard base64 with or without padding and gives nullopt for anything else, including
// text with spaces or line breaks, since no characters are set to be ignored.
std::optional<std::string> DecodeBase64(const std::string& text) {
    // Room enough for either form: 4 characters give at most 3 bytes, and an unpadded tail of 2 or
    // 3 characters gives 1 or 2 more.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    for (int variant : {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_ORIGINAL_NO_PADDING}) {
        size_t n = 0;
        if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                              nullptr, &n, nullptr, variant) == 0) {
            out.resize(n);
            return out;
        }
    }
    return std::nullopt;
}

// Decodes strict UTF-8 (no overlong forms, no surrogates); nullopt when the bytes are not.
std::optional<std::u32string> Utf8(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        // n is the number of continuation bytes the first byte announces, or -1 when no sequence
        // can start with it. For the bytes C3 A9, C3 >> 5 is 6, so n is 1; the low bits 3 and 0x29
        // then join to 0xE9.
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Refuses a sequence cut off by the end of the text. The (n == 0) term keeps a plain ASCII
        // character in the last position valid.
        if (n < 0 || i + n >= s.size() + (n == 0)) return std::nullopt;
        char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1f) : n == 2 ? (c & 0x0f) : (c & 0x07);
        for (int k = 1; k <= n; ++k) {
            const unsigned char d = s[i + k];
            if ((d >> 6) != 2) return std::nullopt;
            cp = (cp << 6) | (d & 0x3f);
        }
        // The smallest code point that needs each length. C0 80 would decode to 0, which is below
        // 0x80, and is refused as overlong.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return std::nullopt;
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

// A display name: 1 to 20 letters of any script, digits, spaces, '-', '_' and '.', with no
// space at either end. Letters are told by the C library's Unicode tables.
std::optional<std::string> NameProblem(const std::string& name) {
    // Created once and kept for the life of the process. Where the system has no C.UTF-8 locale it
    // is null, and the check below then accepts ASCII letters alone.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    auto cps = Utf8(name);
    if (!cps) return "the name is not UTF-8";
    // Counts code points and not bytes, so 20 letters of a non-Latin script are allowed although
    // they take more than 20 bytes.
    if (cps->empty() || cps->size() > 20) return "a name is 1 to 20 characters";
    if (cps->front() == U' ' || cps->back() == U' ') return "a name does not start or end with a space";
    for (char32_t c : *cps) {
        const bool ok = c == U' ' || c == U'-' || c == U'_' || c == U'.' || (c >= U'0' && c <= U'9') ||
                        (utf8 && iswalpha_l(static_cast<wint_t>(c), utf8)) ||
                        (!utf8 && ((c | 0x20) >= U'a' && (c | 0x20) <= U'z'));
        if (!ok) return "a name holds only letters, digits, spaces, '-', '_' and '.'";
    }
    return std::nullopt;
}

json ParseBody(const httplib::Request& req, std::size_t limit, const std::set<std::string>& allowed) {
    if (req.body.size() > limit) throw Refusal{413, "the body is larger than " + std::to_string(limit) + " bytes"};
    // With exceptions switched off, a syntax error comes back as a discarded value, which becomes
    // a 400 instead of reaching the route's catch-all as a 500.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded()) throw Refusal{400, "the body is not JSON"};
    if (!body.is_object()) throw Refusal{400, "the body is not a JSON object"};
    for (const auto& [key, value] : body.items())
        if (!allowed.count(key)) {
            const std::string shown = key.size() > 40 ? key.substr(0, 40) + "..." : key;
            throw Refusal{400, "unknown field \"" + shown + "\""};
        }
    return body;
}

// Returns a reference into body, so the body must outlive its use. A missing field or a wrong type
// throws a 400 that names the field.
const json& Field(const json& body, const char* name, json::value_t type, const char* typeName) {
    auto it = body.find(name);
    if (it == body.end()) throw Refusal{400, std::string("the field \"") + name + "\" is missing"};
    // The parser stores whole numbers from zero up as unsigned, a separate type. A plain
    // comparison of types would refuse 5 and accept -5, so is_number_integer, which covers both,
    // is asked instead.
    const bool ok = type == json::value_t::number_integer ? it->is_number_integer() : it->type() == type;
    if (!ok) throw Refusal{400, std::string("the field \"") + name + "\" is not " + typeName};
    return *it;
}

// A text from a replay echoed in an answer: kept short (JSON escapes the rest).
std::string Shown(const std::string& text) { return text.size() > 64 ? text.substr(0, 64) + "..." : text; }

long long Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The lines one combo cleared in this game, when the game shows it: the best combo kept at the
// end, counted only when this game raised it above what the replay started with.
std::optional<long long> LinesOf(const eng::Replay& replay, const std::string& dump) {
    // Nullopt means the game cannot show a combo and is stored as NULL, which max() ignores. Zero
    // means that it could but did not raise the best.
    if (replay.scene != "Stackrise") return std::nullopt;
    json d = json::parse(dump, nullptr, false);
    if (d.is_discarded() || !d.contains("prefs") || !d["prefs"].contains("upAch")) return std::nullopt;
    const json& end = d["prefs"]["upAch"];
    if (!end.is_number_integer()) return std::nullopt;
    // A replay without a starting value counts from 0. Starting at 4 and ending at 5 gives 5;
    // starting and ending at 4 gives 0, because that combo came from an earlier game.
    long long start = 0;
    for (const auto& [key, value] : replay.values)
        if (key == "upAch") start = value;
    return end.get<long long>() > start ? end.get<long long>() : 0;
}

}  // namespace

// Builds the settings from defaults, then environment, then command line, each overriding the one
// before. Wrong input prints one line and exits with 2, so a Config that is returned has passed
// these checks. Nothing is connected to here.
Config ParseConfig(int argc, char** argv) {
    Config c;
    if (const char* a = std::getenv("STACKRISE_SERVER_POSTGRES")) c.postgres = a;
    if (const char* a = std::getenv("STACKRISE_REDIS_PASSWORD")) c.redisPassword = a;
    c.assets = STACKRISE_ASSET_DIR;
    std::string listen = c.host + ":" + std::to_string(c.port);
    std::string redis = "127.0.0.1:6379";
    std::string assets = c.assets.string();
    CLI::App cli{"stackrise-server: shared leaderboards whose scores are proven by replaying each game"};
    cli.add_option("--listen", listen, "address and port to serve on")->capture_default_str();
    auto* postgresOpt = cli.add_option("--postgres", c.postgres,
                   "PostgreSQL connection string (also STACKRISE_SERVER_POSTGRES; the password from "
                   "PGPASSWORD or PGPASSFILE)")
        ->capture_default_str();
    cli.add_option("--redis", redis, "Redis node(s), host:port, comma separated (a cluster: its nodes)")
        ->capture_default_str();
    cli.add_option("--assets", assets, "folder of the games' content files")->check(CLI::ExistingDirectory);
    cli.add_option("--threads", c.threads, "requests served at once")->check(CLI::Range(1, 256))->capture_default_str();
    cli.add_option("--requests-per-second", c.requestsPerSecond, "per player")->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    cli.add_option("--new-players-per-minute", c.newPlayersPerMinute, "per address")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is a success; every wrong option exits 2, as the game's own do.
        std::exit(cli.exit(e) == 0 ? 0 : 2);
    }
    // A command line is readable by every user of the machine: no password on it.
    char* parseError = nullptr;
    // Only parses, in either of libpq's forms, and does not connect. Options the string does not
    // name have no value in the list, so a password from PGPASSWORD is not seen by the check
    // below.
    PQconninfoOption* options = PQconninfoParse(c.postgres.c_str(), &parseError);
    if (!options) {
        // libpq ends its message with a line break; it is trimmed so that the error stays on one
        // line.
        std::string why = parseError ? parseError : "out of memory";
        while (!why.empty() && why.back() == '\n') why.pop_back();
        std::cerr << "stackrise-server: the PostgreSQL connection string is not valid: "
                  << eng::OneLogLine(why) << "\n";
        if (parseError) PQfreemem(parseError);
        std::exit(2);
    }
    bool hasPassword = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && *o->val) hasPassword = true;
    PQconninfoFree(options);
    // The count tells whether the string came from the command line. The same string with a
    // password is accepted from STACKRISE_SERVER_POSTGRES.
    if (hasPassword && postgresOpt->count()) {
        std::cerr << "stackrise-server: --postgres holds a password; give it in PGPASSWORD or PGPASSFILE\n";
        std::exit(2);
    }
    const auto colon = listen.rfind(':');
    char* end = nullptr;
    const long port = colon == std::string::npos ? -1 : std::strtol(listen.c_str() + colon + 1, &end, 10);
    // A non-zero *end means text after the digits, as in "host:80x". With no digits at all strtol
    // gives 0, which the range check refuses.
    if (colon == std::string::npos || colon == 0 || !end || *end || port < 1 || port > 65535) {
        std::cerr << "stackrise-server: --listen takes host:port, not \"" << listen << "\"\n";
        std::exit(2);
    }
    c.host = listen.substr(0, colon);
    c.port = static_cast<int>(port);
    c.redis.clear();
    // Empty parts are skipped: "a:1,,b:2" gives "a:1" and "b:2". When no comma is left the end of
    // the text takes its place, which moves at past the size and ends the loop.
    for (std::size_t at = 0; at <= redis.size();) {
        const auto comma = std::min(redis.find(',', at), redis.size());
        if (comma > at) c.redis.push_back(redis.substr(at, comma - at));
        at = comma + 1;
    }
    if (c.redis.empty()) {
        std::cerr << "stackrise-server: --redis names no node\n";
        std::exit(2);
    }
    c.assets = assets;
    return c;
}

// The state behind Service, shared by all request threads. Connections come from the pool or
// belong to a thread inside Redis, and config is only read after construction, so the handlers
// need no lock of their own.
struct Service::Impl {
    Config config;
    PgPool pg;
    Redis redis;

    // Constructing redis sends a PING, so a server whose Redis does not answer fails here with
    // StoreError. The pool is sized two above the number of request threads. No handler holds two
    // leases at once; keep it so, since threads that each held one and waited for another could
    // block each other.
    explicit Impl(const Config& c) : config(c), pg(c.postgres, c.threads + 2), redis(c.redis, c.redisPassword) {}

    static void Log(const std::string& line) {
        static std::mutex m;
        // Keeps each line whole when several request threads log together.
        std::lock_guard lock(m);
        std::cerr << "stackrise-server: " << line << "\n";
    }

    // The caller's player id, from "Bearer <player>:<secret>"; 401 when it is not a known pair.
    std::string Authenticate(const httplib::Request& req) {
        const std::string h = req.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        if (h.rfind(prefix, 0) != 0) throw Refusal{401, "sign in first: no bearer token"};
        const std::string token = h.substr(prefix.size());
        const auto colon = token.find(':');
        const std::string player = token.substr(0, colon), secret = colon == std::string::npos ? "" : token.substr(colon + 1);
        // Settles the form before the database is asked: 32 lowercase hex digits and 43 characters
        // of secret. A token without a colon has an empty secret and fails here too.
        const bool wellFormed = player.size() == 32 && secret.size() == 43 &&
                                std::all_of(player.begin(), player.end(), [](char c) {
                                    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                                });
        if (!wellFormed) throw Refusal{401, "the token is not a player and secret"};
        auto db = pg.Get();
        PgResult r = db->Exec("SELECT secret_salt, secret_hash FROM players WHERE id = $1", {player});
        if (r.rows() != 1) throw Refusal{401, "the token is wrong"};
        // Both values are raw bytes. The sizes are compared first because sodium_memcmp reads the
        // same count from each; it takes the same time wherever they differ.
        const std::string expected = r.bytes(0, 1), got = SecretHash(secret, r.bytes(0, 0));
        if (expected.size() != got.size() || sodium_memcmp(expected.data(), got.data(), got.size()) != 0)
            throw Refusal{401, "the token is wrong"};
        // Counted after the secret has matched, so a wrong token does not use up the player's
        // allowance. The key holds the current second, so each second starts a new count, and the
        // old key expires after two.
        Limit("rate:{p" + player + "}:" + std::to_string(Now()), 2, config.requestsPerSecond,
              "more than " + std::to_string(config.requestsPerSecond) + " requests a second");
        return player;
    }

    // Counts in Redis, so every server of the same stores shares the count.
    void Limit(const std::string& key, int ttl, int most, const std::string& what) {
        // INCR creates a missing key at 1 and is atomic, so two servers cannot read the same
        // count. With most at 5, the fifth call passes and the sixth gets 429; refused calls are
        // counted as well.
        const long long n = redis.Command({"INCR", key}).integer;
        if (n == 1) redis.Command({"EXPIRE", key, std::to_string(ttl)});
        if (n > most) throw Refusal{429, what + "; try again later"};
    }

    void EnsureBoards() {
        if (redis.Command({"EXISTS", kReadyKey}).integer == 0) Rebuild();
    }

    void Rebuild() {
        auto db = pg.Get();
        // DISTINCT ON keeps the first row of each board and player, and the sort makes that the
        // highest score and, among equals, the earliest. Its columns must stay the first in ORDER
        // BY.
        PgResult r = db->Exec(
            "SELECT DISTINCT ON (board, player) board, player, score, extract(epoch FROM created)::bigint "
            "FROM games WHERE verified ORDER BY board, player, score DESC, created");
        for (int i = 0; i < r.rows(); ++i)
            redis.Command({"ZADD", BoardKey(r.text(i, 0)), "GT", RankValue(r.number(i, 2), r.number(i, 3)),
                           r.text(i, 1)});
        // Set last: if the loop stops halfway the key stays absent, and the next EnsureBoards
        // starts over.
        redis.Command({"SET", kReadyKey, "1"});
        Log("leaderboards rebuilt from postgresql: " + std::to_string(r.rows()) + " bests");
    }

    json Names(const std::vector<std::string>& players) {
        json names = json::object();
        if (players.empty()) return names;
        // Builds a PostgreSQL array literal such as {id1,id2} and sends it as one value. The ids
        // are joined without quoting, which works because they are plain hex digits.
        std::string array = "{";
        for (std::size_t i = 0; i < players.size(); ++i) array += (i ? "," : "") + players[i];
        array += "}";
        auto db = pg.Get();
        PgResult r = db->Exec("SELECT id, coalesce(name, '') FROM players WHERE id = ANY($1::text[])", {array});
        for (int i = 0; i < r.rows(); ++i) names[r.text(i, 0)] = r.text(i, 1);
        return names;
    }

    // Rows of a ZREVRANGE ... WITHSCORES from the given 0-based rank on.
    json Rows(const RedisReply& range, long long firstRank) {
        std::vector<std::string> ids;
        // Redis returns one flat list that alternates player and value, hence the steps of two.
        for (std::size_t i = 0; i + 1 < range.items.size(); i += 2) ids.push_back(range.items[i].str);
        json names = Names(ids);
        json rows = json::array();
        for (std::size_t i = 0; i + 1 < range.items.size(); i += 2) {
            const std::string& id = range.items[i].str;
            // i / 2 is the row within the range and clients count from 1: with firstRank 5, the
            // third row (i = 4) has rank 5 + 2 + 1 = 8.
            rows.push_back({{"rank", firstRank + static_cast<long long>(i / 2) + 1},
                            {"name", names.value(id, "")},
                            {"score", ScoreOf(range.items[i + 1].str)},
                            {"player", id}});
        }
        return rows;
    }

    std::optional<long long> RankOf(const std::string& board, const std::string& player) {
        RedisReply r = redis.Command({"ZREVRANK", BoardKey(board), player});
        // Redis answers nil for a player who is not on the board, which becomes nullopt.
        if (r.kind != RedisReply::Integer) return std::nullopt;
        return r.integer + 1;
    }

    std::pair<int, json> NewPlayer(const httplib::Request& req) {
        // No field is allowed, so the body must be an empty JSON object; an empty body is refused
        // as not JSON.
        ParseBody(req, kMaxOtherBody, {});
        // Counts per address and calendar minute. The key outlives its minute by a second, so the
        // count cannot vanish while it is still in use.
        Limit("rate:{a" + req.remote_addr + "}:" + std::to_string(Now() / 60), 61, config.newPlayersPerMinute,
              "more than " + std::to_string(config.newPlayersPerMinute) + " new players a minute from one address");
        const std::string player = RandomToken(16, true), secret = RandomToken(32, false);
        std::string salt(16, '\0');
        randombytes_buf(salt.data(), salt.size());
        auto db = pg.Get();
        db->Exec("INSERT INTO players (id, secret_salt, secret_hash) VALUES ($1, $2, $3)",
                 {player, PgValue::Bytes(salt), PgValue::Bytes(SecretHash(secret, salt))});
        // The one answer that carries the secret. The database keeps only the salt and the hash,
        // so a player who loses it cannot be given it again.
        return {201, {{"player", player}, {"secret", secret}}};
    }

    std::pair<int, json> SetName(const httplib::Request& req) {
        const std::string player = Authenticate(req);
        json body = ParseBody(req, kMaxOtherBody, {"name"});
        const std::string name = Field(body, "name", json::value_t::string, "a string").get<std::string>();
        if (auto problem = NameProblem(name)) throw Refusal{400, *problem};
        auto db = pg.Get();
        // Boards store ids and Names reads the names for every answer, so a new name shows at once
        // without touching Redis.
        db->Exec("UPDATE players SET name = $2 WHERE id = $1", {player, name});
        return {200, {{"name", name}}};
    }

    // Takes a finished game through checks that get more costly: sizes, duplicate, header fields,
    // then a full replay. The row is inserted before Redis is touched. A replay from another build
    // is kept as unverified, which leaves it out of the boards and the achievements.
    std::pair<int, json> Submit(const httplib::Request& req) {
        const std::string player = Authenticate(req);
        json body = ParseBody(req, kMaxScoreBody, {"board", "score", "replay"});
        const std::string boardId = Field(body, "board", json::value_t::string, "a string").get<std::string>();
        const long long score = Field(body, "score", json::value_t::number_integer, "a whole number").get<long long>();
        const std::string text = Field(body, "replay", json::value_t::string, "a string").get<std::string>();
        const Board* board = FindBoard(boardId);
        if (!board) throw Refusal{400, "there is no such leaderboard"};
        // Bounds the text before it is decoded. The limit rounds up to whole groups of 4
        // characters, which may decode to 1048578 bytes, 2 too many, so the exact size is checked
        // again afterwards.
        if (text.size() > (kMaxReplayBytes + 2) / 3 * 4) throw Refusal{413, "the replay is larger than 1 MiB"};
        const auto bytes = DecodeBase64(text);
        if (!bytes) throw Refusal{400, "the replay is not base64"};
        if (bytes->size() > kMaxReplayBytes) throw Refusal{413, "the replay is larger than 1 MiB"};

        unsigned char digest[crypto_hash_sha256_BYTES];
        // Hashes the decoded bytes, so the same game sent with and without padding is still one
        // game.
        crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
        const std::string sha(reinterpret_cast<char*>(digest), sizeof digest);
        {
            // An early look that spares replaying a known game. The block gives the connection
            // back before the long check below.
            auto db = pg.Get();
            if (db->Exec("SELECT 1 FROM games WHERE sha256 = $1", {PgValue::Bytes(sha)}).rows())
                return {200, {{"status", "duplicate"}}};
        }

        eng::ReplayRead read = eng::DecodeReplay(*bytes);
        if (!read.replay) throw Refusal{422, "the replay is refused: " + read.problem};
        const eng::Replay& replay = *read.replay;
        if (replay.scene != board->scene || (*board->mode && replay.mode != board->mode))
            throw Refusal{422, "the board " + boardId + " does not take games of " + Shown(replay.scene) + " " +
                                   Shown(replay.mode)};
        // Limits how long CheckReplay can keep a request thread busy.
        if (replay.endStep > kMaxReplaySteps)
            throw Refusal{422, "the replay is " + std::to_string(replay.endStep) + " steps long, more than " +
                                   std::to_string(kMaxReplaySteps) + " (3 hours)"};
        if (replay.score != score)
            throw Refusal{422, "the replay ends with score " + std::to_string(replay.score) + ", not " +
                                   std::to_string(score)};

        bool verified = false;
        std::string reason;
        std::optional<long long> lines;
        // The replay is played again only by the build that recorded it. For any other build the
        // game is stored with verified false and the client is told why.
        if (replay.build != app::ReplayBuildId()) {
            reason = "recorded by build " + Shown(replay.build) + ", this server runs " + app::ReplayBuildId();
        } else {
            const app::ReplayCheck check = app::CheckReplay(replay, config.assets);
            // A game that does not play as recorded is refused outright and leaves no row.
            if (!check.matched) throw Refusal{422, "the replay does not play as recorded: " + check.mismatch};
            verified = true;
            lines = LinesOf(replay, check.dump);
        }

        // The game is kept first: once this commits, no crash loses it (the boards are rebuilt).
        std::optional<PgResult> inserted;
        {
            auto db = pg.Get();
            inserted.emplace(db->Exec(
                "INSERT INTO games (sha256, player, board, score, verified, build, replay, lines) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (sha256) DO NOTHING "
                "RETURNING extract(epoch FROM created)::bigint",
                {PgValue::Bytes(sha), player, boardId, score, verified ? "true" : "false", replay.build,
                 PgValue::Bytes(*bytes), lines ? PgValue(*lines) : PgValue()}));
        }
        const PgResult& r = *inserted;
        // A conflict returns no row: another request stored the same game after the early look,
        // while this one was being replayed.
        if (r.rows() == 0) return {200, {{"status", "duplicate"}}};
        if (!verified) return {200, {{"status", "unverified"}, {"reason", reason}}};
        json answer = {{"status", "verified"}, {"rank", nullptr}};
        try {
            EnsureBoards();
            // Uses the row's own creation time, the one Rebuild reads, so both give the same
            // value. With GT, a lower score or an equal one reached later leaves the player's
            // entry as it was.
            redis.Command({"ZADD", BoardKey(boardId), "GT", RankValue(score, r.number(0, 0)), player});
            // This is the rank of the player's best game, which need not be the one just sent. It
            // stays null in the answer when Redis fails.
            if (auto rank = RankOf(boardId, player)) answer["rank"] = *rank;
        } catch (const StoreError& e) {
            // The game is kept: the board takes it when it is next rebuilt.
            Log("ranking a kept game: " + std::string(e.what()));
        }
        return {200, answer};
    }

    std::pair<int, json> Leaderboard(const httplib::Request& req) {
        const std::string player = Authenticate(req);
        const std::string boardId = req.matches[1];
        if (!FindBoard(boardId)) throw Refusal{404, "there is no such leaderboard"};
        EnsureBoards();
        const std::string key = BoardKey(boardId);
        json answer = {{"board", boardId}, {"me", nullptr}, {"around", json::array()}};
        answer["top"] = Rows(redis.Command({"ZREVRANGE", key, "0", "99", "WITHSCORES"}), 0);
        if (auto rank = RankOf(boardId, player)) {
            const std::string value = redis.Command({"ZSCORE", key, player}).str;
            answer["me"] = {{"rank", *rank}, {"score", ScoreOf(value)}};
            const long long count = redis.Command({"ZCARD", key}).integer;
            // Picks ten rows with five above the player, moved to fit the board. Of 200 players,
            // rank 50 starts at 44 and shows ranks 45 to 54; rank 198 starts at min(192, 190) =
            // 190 and shows 191 to 200; rank 2 starts at 0. A board of fewer than ten is shown
            // whole.
            const long long first = std::max(0ll, std::min(*rank - 1 - 5, count - 10));
            answer["around"] =
                Rows(redis.Command({"ZREVRANGE", key, std::to_string(first), std::to_string(first + 9), "WITHSCORES"}),
                     first);
        }
        return {200, answer};
    }

    // Stores the smaller of what the client reports and what the player's verified games show, and
    // answers with the stored state, which may be higher from an earlier report.
    std::pair<int, json> ReportAchievement(const httplib::Request& req) {
        const std::string player = Authenticate(req);
        json body = ParseBody(req, kMaxOtherBody, {"id", "progress"});
        const std::string id = Field(body, "id", json::value_t::string, "a string").get<std::string>();
        const long long reported = Field(body, "progress", json::value_t::number_integer, "a whole number").get<long long>();
        if (reported < 0 || reported > 100) throw Refusal{400, "progress is 0 to 100"};
        const AchievementRule* rule = nullptr;
        for (const auto& a : kAchievements)
            if (id == a.id) rule = &a;
        if (!rule) throw Refusal{400, "there is no such achievement"};
        auto db = pg.Get();
        long long shown = 100;
        if (rule->kind != AchievementRule::Reported) {
            PgResult r = rule->kind == AchievementRule::Points
                             ? db->Exec("SELECT coalesce(max(score), 0) FROM games WHERE player = $1 AND verified "
                                        "AND board = $2",
                                        {player, kStaticBoard})
                             : db->Exec("SELECT coalesce(max(lines), 0) FROM games WHERE player = $1 AND verified",
                                        {player});
            // Division rounds down, so 100 needs the full threshold: with 2000 points required,
            // 1999 gives 99 and 1500 gives 75. A player without verified games gets 0 through
            // coalesce.
            shown = std::min(100ll, r.number(0, 0) * 100 / rule->threshold);
        }
        const long long progress = std::min(reported, shown);
        // Progress does not go down and an unlocked achievement stays unlocked, so a late or
        // repeated report does no harm.
        PgResult r = db->Exec(
            "INSERT INTO achievements (player, id, progress, unlocked) VALUES ($1, $2, $3, $3 >= 100) "
            "ON CONFLICT (player, id) DO UPDATE SET progress = greatest(achievements.progress, excluded.progress), "
            "unlocked = achievements.unlocked OR excluded.unlocked RETURNING progress, unlocked",
            {player, id, progress});
        // PostgreSQL writes a true boolean as "t" in text form.
        return {200, {{"id", id}, {"progress", r.number(0, 0)}, {"unlocked", r.text(0, 1) == "t"}}};
    }

    std::pair<int, json> Achievements(const httplib::Request& req) {
        const std::string player = Authenticate(req);
        auto db = pg.Get();
        PgResult r = db->Exec("SELECT id, progress, unlocked FROM achievements WHERE player = $1 ORDER BY id", {player});
        json list = json::array();
        for (int i = 0; i < r.rows(); ++i)
            list.push_back({{"id", r.text(i, 0)}, {"progress", r.number(i, 1)}, {"unlocked", r.text(i, 2) == "t"}});
        return {200, {{"achievements", list}}};
    }

    // Stores one of two known events with a small flat set of parameters. Params may be left out
    // and is then stored as an empty object.
    std::pair<int, json> Event(const httplib::Request& req) {
        const std::string player = Authenticate(req);
        json body = ParseBody(req, kMaxOtherBody, {"name", "params"});
        const std::string name = Field(body, "name", json::value_t::string, "a string").get<std::string>();
        if (name != "next_level" && name != "restart_level") throw Refusal{400, "an event is next_level or restart_level"};
        json params = json::object();
        if (body.contains("params")) params = Field(body, "params", json::value_t::object, "an object");
        if (params.size() > 8) throw Refusal{400, "an event has at most 8 parameters"};
        for (const auto& [key, value] : params.items()) {
            if (key.empty() || key.size() > 32) throw Refusal{400, "a parameter's name is 1 to 32 characters"};
            if (value.is_string()) {
                if (value.get<std::string>().size() > 64) throw Refusal{400, "a parameter's text is at most 64 characters"};
            } else if (!value.is_number()) {
                throw Refusal{400, "a parameter is a number or a text"};
            }
        }
        auto db = pg.Get();
        db->Exec("INSERT INTO events (player, name, params) VALUES ($1, $2, $3::jsonb)", {player, name, params.dump()});
        // The null body makes the route wrapper send no content, as a 204 requires.
        return {204, nullptr};
    }
};

Service::Service(const Config& config) : impl_(std::make_unique<Impl>(config)) {
    // Must come before the first random token or hash, and so before any request is served.
    if (sodium_init() < 0) throw StoreError("libsodium could not start");
    auto db = impl_->pg.Get();
    // The handlers and Rebuild expect the newest tables, so the migration is finished before the
    // constructor returns.
    const int version = MigrateSchema(*db);
    Impl::Log("schema at version " + std::to_string(version) + ", " + impl_->pg.Describe());
}

Service::~Service() = default;

void Service::RebuildBoards() { impl_->Rebuild(); }

// Registers the routes on http. The handlers capture this, so the Service must outlive the
// server's last request.
void Service::Mount(httplib::Server& http) {
    using Handler = std::pair<int, json> (Impl::*)(const httplib::Request&);
    // Wraps an Impl method into an HTTP handler that times it, maps exceptions to a status and
    // logs one line. StoreError derives from std::exception, so its catch has to come first to
    // give 503 and not 500; in both cases the detail goes to the log and the client gets a general
    // line.
    auto route = [this](Handler h) {
        return [this, h](const httplib::Request& req, httplib::Response& res) {
            const auto start = std::chrono::steady_clock::now();
            int status = 500;
            json body;
            try {
                std::tie(status, body) = (impl_.get()->*h)(req);
            } catch (const Refusal& r) {
                status = r.status;
                body = {{"error", r.message}};
            } catch (const StoreError& e) {
                Impl::Log(e.what());
                status = 503;
                body = {{"error", "the server's store is not answering; try again later"}};
            } catch (const std::exception& e) {
                Impl::Log(std::string("unexpected: ") + e.what());
                status = 500;
                body = {{"error", "the server failed on this request"}};
            }
            res.status = status;
            if (!body.is_null()) res.set_content(body.dump(), "application/json");
            const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // The path only: a token or a body never reaches the log.
            char line[64];
            std::snprintf(line, sizeof line, " %d %.1f ms", status, ms);
            Impl::Log(req.method + " " + eng::LogQuoted(req.path, 120) + line);
        };
    };
    // The game's page may be served from anywhere. The API takes no cookies, only the bearer
    // token a request carries, so any page may call it: the browser asks first and reads this.
    http.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
    http.Options(R"(/v1/.*)", [](const httplib::Request&, httplib::Response& res) {
        // Must name every method the routes below use, or browsers will block calls from pages of
        // other origins. They may keep this answer for 600 seconds.
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.set_header("Access-Control-Max-Age", "600");
        res.status = 204;
    });
    http.Post("/v1/players", route(&Impl::NewPlayer));
    http.Put("/v1/players/me/name", route(&Impl::SetName));
    http.Post("/v1/scores", route(&Impl::Submit));
    // Leaderboard reads the captured group as matches[1]. The pattern only limits its form;
    // FindBoard decides whether the board exists.
    http.Get(R"(/v1/leaderboards/([A-Za-z0-9_]{1,64}))", route(&Impl::Leaderboard));
    http.Post("/v1/achievements", route(&Impl::ReportAchievement));
    http.Get("/v1/achievements", route(&Impl::Achievements));
    http.Post("/v1/events", route(&Impl::Event));
    // The extra 1024 bytes let a body just over the limit through to ParseBody, which names the
    // limit in its answer. Larger ones are refused by the library with 413.
    http.set_payload_max_length(kMaxScoreBody + 1024);
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // An error answered by a route already has its JSON body and is left alone. The rest, such
        // as an unknown path, get a body of the same shape here.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const char* what = res.status == 404   ? "no such request"
                           : res.status == 413 ? "the body is too large"
                           : res.status == 405 ? "that method is not served here"
                                               : "bad request";
        res.set_content(json{{"error", what}}.dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    }));
}

}  // namespace srv
