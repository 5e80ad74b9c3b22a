// The preference store: values kept across launches and process kills, damaged saves moved
// aside instead of overwritten (keeping the rows they still hold), single bad rows dropped,
// warnings that stay short single lines, a disk that stops taking writes, one running copy per
// data folder, the erase, and the same behaviour from the in-memory backend.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/DataDirLock.h"
#include "engine/prefs/MemoryPrefsBackend.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SqlitePrefsBackend.h"
#include "app/Games.h"
#include "game/ballcourse/BallCourseKeys.h"
#include "game/common/GameList.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"

#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;
using eng::Prefs;
using eng::PrefsBackend;
using eng::PrefsError;
using Entries = std::vector<std::pair<std::string, int>>;

// Gathers what is logged while it lives by putting its own sink in the place of the process's
// current one and giving the old one back at the end. The sink holds this object's address, so the
// object has to stay where it was built. Captures may nest as long as the inner one ends first,
// which scoped locals guarantee.
class LogCapture {
public:
    LogCapture() {
        old_ = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            lines.push_back({level, std::string(line)});
        });
    }
    ~LogCapture() { eng::Log::SetSink(std::move(old_)); }
    // In the order they were logged, so tests can index them: in the bad row tests the last line
    // is the one that holds the count of rows left out.
    std::vector<std::pair<eng::LogLevel, std::string>> lines;

private:
    eng::Log::Sink old_;
};

// A file that cannot be opened reads as an empty string, the same as a file with nothing in it. A
// caller to whom the difference matters asks fs::exists first, as the check for a log beside the
// save does.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed by the end
// of the statement and the next open sees every byte. Empty bytes still create the file, which the
// "empty file" case needs.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The same seed gives the same bytes on each call, since the sequence of std::mt19937 is fixed by
// the standard. Tests rely on it to make the expected contents a second time instead of keeping a
// copy.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// Finds moved saves by the mark in their names, so a log or index moved along with a save is
// listed too. A folder is read in no particular order. After the sort a save comes before its own
// companions, because its name is the start of theirs ("x" before "x-wal"), and callers take
// front() as the database itself. Folders inside dir are not searched.
std::vector<fs::path> CorruptFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Builds a database the way a player or a tester would with the sqlite3 tool.
void MakeDb(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_close(db);
}

// Reads through a connection of its own, past the store and its cache, so it sees what has been
// committed to the file and nothing that still waits in memory. A missing row gives nullopt. So
// does a file without the table: the statement stays null and stepping it never yields SQLITE_ROW.
std::optional<int> RawValue(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &stmt, nullptr);
    // The key is bound, not spliced into the SQL, so the sample keys with quotes in them are
    // looked up as they are.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<int> out;
    if (sqlite3_step(stmt) == SQLITE_ROW) out = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Keys that differ only in case, the 32-bit extremes, and keys that would break spliced SQL.
const Entries kSamples = {
    {"HighScore", 1234},
    {"highscore", -7},
    {"sfx", -80},
    {"min", INT_MIN},
    {"max", INT_MAX},
    {"zero", 0},
    {"it's'; DROP TABLE prefs; --", 42},
    {"\"quoted\" key", 5},
    {"Türkçe", 2},
};

// Both All() and allEntries() are compared with this order: by key, byte by byte, so "HighScore"
// comes before "highscore".
Entries Sorted(Entries e) {
    std::sort(e.begin(), e.end());
    return e;
}

// Every key the games keep, as the store holds them: players' progress is stored under these
// names, so each stays letter for letter, with the range it has always had.
struct StoredKey {
    std::string key;
    int min;
    int max;
};
// Written out by hand and not derived from the games' tables, so that renaming a key or changing a
// range there fails a test instead of quietly losing a player's progress. The list holds 23 single
// keys and three families of five numbered ones, 38 in all.
std::vector<StoredKey> EveryStoredKey() {
    constexpr int kCount = 1'000'000'000;
    std::vector<StoredKey> keys{
        {"HighScore", 0, INT_MAX},  {"HighScoreSt", 0, INT_MAX}, {"HighScoreB", 0, INT_MAX},
        {"HighScoreT", 0, INT_MAX}, {"HighScoreD", 0, INT_MAX},  {"Stage", 0, 10'000},
        {"upAch", 0, INT_MAX},      {"Zorvu", 0, 1},             {"logged", 0, 1},
        {"From", 0, 1},             {"NightMode", 0, 1},         {"BlackSeen", 0, 1},
        {"LangState", 0, 2},        {"Rest", 0, 1},              {"sfx", -80, 0},
        {"RateCheck", 0, kCount},   {"LvlNum", 0, kCount},       {"LastLevel", 0, kCount},
        {"Restart", 0, 3},          {"DiaCount", 0, kCount},     {"difficulty", 0, 20},
        {"ez", 0, 1},               {"CourseLevel", 0, kCount},
    };
    for (int n = 0; n < 5; ++n) {
        keys.push_back({"TierChunk" + std::to_string(n), INT_MIN, INT_MAX});
        keys.push_back({"RowChunk" + std::to_string(n), 0, 255});
        keys.push_back({"BlackChunk" + std::to_string(n), 0, 255});
    }
    return keys;
}

std::vector<std::string> EveryGameKey() {
    std::vector<std::string> keys;
    for (const auto& k : EveryStoredKey()) keys.push_back(k.key);
    return keys;
}

// Goes from the handwritten list to the merged tables, so a key that a game gains is covered once
// it has a row in EveryStoredKey. The last three checks pin how the numbered names are built,
// since a changed separator or a count from 1 would point at other rows.
TEST(PrefKeys, TheGamesTablesKeepEveryStoredKeyWithItsRange) {
    const eng::KeyRanges& ranges = app::GameKeyRanges();
    for (const auto& [key, min, max] : EveryStoredKey()) {
        ASSERT_TRUE(ranges.Has(key)) << key;
        EXPECT_EQ(ranges.Of(key).min, min) << key;
        EXPECT_EQ(ranges.Of(key).max, max) << key;
    }
    EXPECT_EQ(PrefKeys::TierChunk(0), "TierChunk0");
    EXPECT_EQ(PrefKeys::RowChunk(4), "RowChunk4");
    EXPECT_EQ(PrefKeys::BlackChunk(3), "BlackChunk3");
}

// Two games naming one key would read each other's values: the start stops, naming both.
TEST(PrefKeys, AKeyNamedByTwoGamesIsRefusedNamingTheKeyAndBoth) {
    const KeyTable mine{"Mine", {{"Coins", {0, 9}}, {"Level", {0, 5}}}};
    const KeyTable theirs{"Theirs", {{"Level", {0, 7}}}};
    try {
        // The tables are given in the order the message names them: the one that had the key
        // first, then the one that asked for it again.
        MergeKeyTables({&mine, &theirs});
        FAIL() << "merged a key named twice";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "preference key \"Level\" is named by both Mine and Theirs");
    }
    // The same key on its own merges without complaint and keeps the range of its own table, 0 to
    // 5, not the 0 to 7 of the other.
    EXPECT_EQ(MergeKeyTables({&mine}).Of("Level").max, 5);

    // A game of the list that takes a key another already has is refused the same way.
    static const KeyTable copycat{"Copycat", {{"HighScore", {0, 1}}}};
    // Works on a copy of the real list with one game added at the end, so Stackrise is met first
    // and is the first name in the message. The table is static because the lambda returns a
    // reference to it and captures nothing.
    std::vector<app::ListedGame> games = app::ListedGames();
    games.push_back({"Copycat", [](GameList&) {}, []() -> const KeyTable& { return copycat; }});
    try {
        app::KeyRangesOf(games);
        FAIL() << "merged a game's key into another's";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "preference key \"HighScore\" is named by both Stackrise and Copycat");
    }
}

// ---- behaviour both backends share -------------------------------------------------------

struct MemoryKind {
    // Takes the folder so that both kinds are made by the same call, and leaves it unused.
    static std::unique_ptr<PrefsBackend> Make(const fs::path&) { return std::make_unique<eng::MemoryPrefsBackend>(); }
};
struct FileKind {
    static std::unique_ptr<PrefsBackend> Make(const fs::path& dir) { return eng::SqlitePrefsBackend::Open(dir); }
};

template <class Kind>
class PrefsBackends : public ::testing::Test {
protected:
    // Keeps a view of the backend so tests can see what reached it, not just the cache.
    Prefs Open() {
        auto backend = Kind::Make(dir.path());
        // Taken before the move, which leaves the local pointer null. Prefs owns the backend from
        // then on, so backend() may be used after Open and for as long as the returned Prefs
        // lives.
        backend_ = backend.get();
        return Prefs(std::move(backend));
    }
    PrefsBackend& backend() { return *backend_; }
    TempDir dir;

private:
    PrefsBackend* backend_ = nullptr;
};

using BackendKinds = ::testing::Types<MemoryKind, FileKind>;
TYPED_TEST_SUITE(PrefsBackends, BackendKinds);

TYPED_TEST(PrefsBackends, UnwrittenKeysReadZeroAndWritesReachTheBackend) {
    // Opened without key ranges, so the samples at INT_MIN and INT_MAX are kept. The first loop
    // asks HasKey after GetInt on purpose: reading a key must not create it.
    Prefs prefs = this->Open();
    for (const auto& key : EveryGameKey()) {
        EXPECT_EQ(prefs.GetInt(key), 0) << key;
        EXPECT_FALSE(prefs.HasKey(key)) << key;
    }

    prefs.SetInt("HighScore", 1);  // replaced below: one entry, last value wins
    for (const auto& [key, value] : kSamples) prefs.SetInt(key, value);

    for (const auto& [key, value] : kSamples) {
        EXPECT_EQ(prefs.GetInt(key), value) << key;
        EXPECT_TRUE(prefs.HasKey(key)) << key;
        EXPECT_EQ(this->backend().get(key), value) << key;
    }
    // Keys are told apart by case. "HIGHSCORE" was never written, though "HighScore" and
    // "highscore" both were, and a store that folded case would answer with one of their values
    // here.
    EXPECT_EQ(prefs.GetInt("HIGHSCORE"), 0);
    EXPECT_EQ(this->backend().get("HIGHSCORE"), std::nullopt);
    EXPECT_EQ(prefs.All(), Sorted(kSamples));
    EXPECT_EQ(this->backend().allEntries(), Sorted(kSamples));
}

TYPED_TEST(PrefsBackends, DeleteAllErasesEveryKeyOfEveryGame) {
    Prefs prefs = this->Open();
    // Counts up from 1 so that no key holds 0 before the erase; a key that survived would then
    // show its number, where a stored 0 would look like an unwritten key. The numbers run past
    // some keys' ranges, which is fine in a store opened without any.
    int v = 1;
    for (const auto& key : EveryGameKey()) prefs.SetInt(key, v++);

    prefs.DeleteAll();

    for (const auto& key : EveryGameKey()) {
        EXPECT_EQ(prefs.GetInt(key), 0) << key;
        EXPECT_FALSE(prefs.HasKey(key)) << key;
    }
    EXPECT_TRUE(prefs.All().empty());
    EXPECT_TRUE(this->backend().allEntries().empty());

    prefs.SetInt(PrefKeys::Stage, 3);  // the store stays usable after an erase
    EXPECT_EQ(this->backend().get(PrefKeys::Stage), 3);
}

// Writes to the backend before there is a Prefs around it, so the values can reach All() only by
// being loaded when the Prefs is built.
TYPED_TEST(PrefsBackends, LoadsWhatTheBackendAlreadyHolds) {
    auto backend = TypeParam::Make(this->dir.path());
    for (const auto& [key, value] : kSamples) backend->set(key, value);
    Prefs prefs(std::move(backend));
    EXPECT_EQ(prefs.All(), Sorted(kSamples));
}

// ---- the file on disk ----------------------------------------------------------------------

TEST(PrefsFile, ValuesSurviveReopenAndAreVisibleToOtherReadersAtOnce) {
    TempDir dir;
    const fs::path dataDir = dir.path() / "nested" / "stackrise";  // created on open
    const fs::path file = dataDir / "prefs.db";
    {
        Prefs prefs = Prefs::OpenFile(dataDir);
        for (const auto& [key, value] : kSamples) prefs.SetInt(key, value);
        // No flush and no close: another connection already sees every write.
        for (const auto& [key, value] : kSamples) EXPECT_EQ(RawValue(file, key), value) << key;
    }
    {
        Prefs prefs = Prefs::OpenFile(dataDir);
        EXPECT_EQ(prefs.All(), Sorted(kSamples));
        prefs.DeleteAll();
    }
    // The store opened in each block above is closed by its end, and has to be: a folder is held
    // by one store at a time, and an open beside a live one throws DataDirInUse. The values of the
    // first block are gone here because of the DeleteAll in the second.
    EXPECT_TRUE(Prefs::OpenFile(dataDir).All().empty());
    EXPECT_TRUE(CorruptFiles(dataDir).empty());
}

// A forked child writes rising numbers and reports each through a pipe once SetInt has returned.
// The parent kills it in the middle of the burst and compares the last report with what the file
// holds. The rounds share one folder, so each also starts from a store whose last writer was
// killed.
TEST(PrefsFile, WriteThatReturnedSurvivesSigkill) {
    TempDir dir;
    for (int round = 0; round < 3; ++round) {
        // Read before the writer starts: opening beside a writer that is still creating
        // the file is another test's business.
        const int start = Prefs::OpenFile(dir.path()).GetInt("n");
        int pipeFd[2];
        ASSERT_EQ(pipe(pipeFd), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child leaves through _exit on every path, so it never returns into the test
            // runner it was copied from. The codes tell the failures apart in the status printed
            // below: 2 when the store threw, 3 when a report could not be written.
            close(pipeFd[0]);
            try {
                Prefs prefs = Prefs::OpenFile(dir.path());
                for (int i = prefs.GetInt("n") + 1; i < INT_MAX; ++i) {
                    prefs.SetInt("n", i);
                    if (write(pipeFd[1], &i, sizeof i) != sizeof i) _exit(3);
                }
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        // Without this the parent would itself hold the pipe open for writing, and the loop that
        // drains it after the kill would wait for ever instead of reaching its end.
        close(pipeFd[1]);

        int last = start, got = 0, reports = 0;
        // 200, 350 and 500 reports.
        const int killAfter = 200 + 150 * round;  // a different point in the burst each round
        while (reports < killAfter && read(pipeFd[0], &got, sizeof got) == sizeof got) {
            last = got;
            ++reports;
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that had already left by itself has an exit status and not a signal, so a writer
        // that failed is not taken for one that was killed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        while (read(pipeFd[0], &got, sizeof got) == sizeof got) last = got;  // reports still in the pipe
        close(pipeFd[0]);
        ASSERT_GT(last, start);

        int stored = Prefs::OpenFile(dir.path()).GetInt("n");
        // The killed writer may have stored one more value than it managed to report.
        EXPECT_GE(stored, last);
        // Killed after SetInt(351) returned but before the report, the child leaves 351 in the
        // file while the last number read is 350. It cannot be further ahead, because it reports
        // each number before it stores the next.
        EXPECT_LE(stored, last + 1);
    }
    EXPECT_TRUE(CorruptFiles(dir.path()).empty());
}

// Where the key index of a save made by MakeDb starts, and the size of its pages.
std::pair<size_t, size_t> KeyIndexRoot(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // "sqlite_autoindex_prefs_1" is the index SQLite makes by itself for the TEXT PRIMARY KEY of
    // prefs. Its root page is found through the schema table, so the fixtures do not depend on
    // where SQLite happened to put it.
    sqlite3_prepare_v2(db,
                       "SELECT (SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_autoindex_prefs_1'),"
                       " (SELECT page_size FROM pragma_page_size)",
                       -1, &stmt, nullptr);
    sqlite3_step(stmt);
    const auto root = static_cast<size_t>(sqlite3_column_int(stmt, 0));
    const auto pageSize = static_cast<size_t>(sqlite3_column_int(stmt, 1));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // SQLite counts pages from 1, so root page 3 in a file with pages of 4096 bytes starts at byte
    // 8192.
    return {(root - 1) * pageSize, pageSize};
}

// Reads a number as SQLite stores it in its file, high byte first: the bytes 01 02 give 258. Going
// through unsigned char keeps a byte of 0x80 or more from being widened as a negative number and
// spoiling the bits above it. Up to 4 bytes fit.
unsigned BigEndian(const std::string& b, size_t at, int bytes) {
    unsigned v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// With a game in progress, which a salvage keeps as well.
const std::string kGameInProgress =
    "CREATE TABLE saved_game(slot TEXT PRIMARY KEY, version INTEGER NOT NULL, data BLOB NOT NULL);"
    "INSERT INTO saved_game VALUES('board', 3, X'0102');";

const std::string kTwoKeys =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "INSERT INTO prefs VALUES('HighScore', 7), ('Stage', 4);" + kGameInProgress;

// 3002 rows with the two at the end, enough for the key index to spread over several pages, which
// the swapped pages case needs and asserts. One transaction around the whole makes it a single
// commit instead of thousands.
std::string ManyKeys() {
    std::string sql = "BEGIN; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
    for (int i = 0; i < 3000; ++i)
        sql += "INSERT INTO prefs VALUES('key number " + std::to_string(i) + "', " + std::to_string(i) + ");";
    return sql + "INSERT INTO prefs VALUES('HighScore', 7), ('Stage', 4);" + kGameInProgress + "COMMIT;";
}

// What a save moved aside leaves in the fresh store: every row the tables still hold, those
// that can still be reached (maybe none, when the missing half held the first pages), or none.
enum class Kept { None, Some, All };

// One state of the save file before the store is opened. make writes the file at the path it is
// given, and kept matters when the file is expected to be moved aside; a case that leaves it out
// expects the fresh store to be empty.
struct SaveCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
    bool movedAside;
    Kept kept = Kept::None;
};

const SaveCase kSaveCases[] = {
    {"random bytes", [](const fs::path& f) { WriteBytes(f, RandomBytes(8192, 7)); }, true},
    {"random bytes with a log beside it",
     [](const fs::path& f) {
         // The log is as meaningless as the file. The case is here to see that it is moved
         // together with the save and kept byte for byte, so that it is not left beside the fresh
         // database.
         WriteBytes(f, RandomBytes(4096, 8));
         WriteBytes(f.string() + "-wal", RandomBytes(1000, 9));
     },
     true},
    {"valid database cut short",
     [](const fs::path& f) {
         MakeDb(f, ManyKeys());
         fs::resize_file(f, fs::file_size(f) / 2);
     },
     true, Kept::Some},
    // The quick check passes both index cases; read through the index, the first shows a
    // phantom "Stagf" instead of "Stage", the second finds none of the keys on the two pages.
    {"one byte changed in the key index",
     [](const fs::path& f) {
         MakeDb(f, kTwoKeys);
         std::string b = ReadBytes(f);
         const auto [root, pageSize] = KeyIndexRoot(f);
         // The search starts at the index page, because the table's own page holds the text
         // "Stage" as well and that copy must stay intact for the salvage to read. The assertion
         // also fails when nothing is found, since npos is past any page.
         const size_t at = b.find("Stage", root);
         ASSERT_LT(at, root + pageSize);
         // Turns the "e" into an "f". "Stagf" still sorts after "HighScore", so the index stays in
         // order and only a comparison with the table shows that the entry is wrong.
         b[at + 4] = 'f';
         WriteBytes(f, b);
     },
     true, Kept::All},
    {"two key index pages swapped",
     [](const fs::path& f) {
         MakeDb(f, ManyKeys());
         std::string b = ReadBytes(f);
         const auto [root, pageSize] = KeyIndexRoot(f);
         // 0x02 in the first byte marks an inner index page, one that points to other pages. An
         // index that fitted on one page would have a leaf as its root, and there would be no
         // children to swap.
         ASSERT_EQ(b[root], 0x02) << "the index has more than one page";
         // The first two children of the root, through the first two cell pointers.
         size_t child[2];
         // An inner page has a header of 12 bytes, then a list of 2-byte offsets, counted from the
         // start of the page, to its cells. Each cell begins with the 4-byte number of its child
         // page. So for k = 1 the offset is read at root + 14, the page number at root plus that
         // offset, and the page number becomes a byte position as in KeyIndexRoot.
         for (int k = 0; k < 2; ++k)
             child[k] = (BigEndian(b, root + BigEndian(b, root + 12 + 2 * k, 2), 4) - 1) * pageSize;
         std::swap_ranges(b.begin() + child[0], b.begin() + child[0] + pageSize, b.begin() + child[1]);
         WriteBytes(f, b);
     },
     true, Kept::All},
    {"schema format byte changed",
     [](const fs::path& f) {
         MakeDb(f, kTwoKeys);
         std::string b = ReadBytes(f);
         // The format number is the 4-byte field at bytes 44 to 47 of the file's header, high byte
         // first, so its low byte is the last one. The pages behind the header are untouched,
         // which is why every row is expected back.
         b[47] = 5;  // the schema format number, 1 to 4
         WriteBytes(f, b);
     },
     true, Kept::All},
    {"wrong columns", [](const fs::path& f) { MakeDb(f, "CREATE TABLE prefs(name TEXT PRIMARY KEY, val INTEGER);"); },
     true},
    {"no prefs table", [](const fs::path& f) { MakeDb(f, "CREATE TABLE scores(a, b); INSERT INTO scores VALUES(1, 2);"); },
     true},
    {"save prepared with the sqlite3 tool", [](const fs::path& f) { MakeDb(f, kTwoKeys); }, false},
    {"empty file", [](const fs::path& f) { WriteBytes(f, ""); }, false},
};

// Rows of the fixtures above: "key number <i>" holds i, HighScore 7, Stage 4.
bool FixtureRow(const std::pair<std::string, int>& row) {
    if (row == std::pair<std::string, int>{"HighScore", 7} || row == std::pair<std::string, int>{"Stage", 4}) return true;
    // Builds the key again from the value: ("key number 12", 12) passes and ("key number 12", 13)
    // does not. A salvage that mixed up keys and values is caught as well as one that made up a
    // row.
    return row.first == "key number " + std::to_string(row.second);
}

TEST(PrefsFile, UnusableSaveIsMovedAsideWithTheRowsItStillHoldsKept) {
    for (const auto& c : kSaveCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "prefs.db";
        c.make(file);
        // Both files are read before the store is opened, since opening moves them. These copies
        // are what the moved files are compared with further down.
        const std::string before = ReadBytes(file);
        const bool hadLog = fs::exists(file.string() + "-wal");
        const std::string logBefore = hadLog ? ReadBytes(file.string() + "-wal") : "";

        LogCapture log;
        // Held in an optional so that the test can close the store halfway and open the folder
        // again.
        std::optional<Prefs> prefs(Prefs::OpenFile(dir.path(), app::GameKeyRanges()));
        auto moved = CorruptFiles(dir.path());

        if (!c.movedAside) {
            EXPECT_TRUE(moved.empty());
            EXPECT_TRUE(log.lines.empty());
            // The two cases left in place differ here: the prepared save has a HighScore of 7, and
            // the empty file is taken as a new store in which nothing has been written.
            EXPECT_EQ(prefs->GetInt("HighScore"), before.empty() ? 0 : 7);
            continue;
        }
        const Entries kept = prefs->All();
        switch (c.kept) {
            case Kept::None: EXPECT_TRUE(kept.empty()); break;
            // How many rows lie in the half that is left depends on how SQLite laid out the pages,
            // so the test asks for fewer than all 3002. That those which came back are right is
            // checked for all cases after the switch.
            case Kept::Some: EXPECT_LT(kept.size(), 3002u); break;
            case Kept::All:
                // 2 for the saves made with kTwoKeys, 3002 for the one made with ManyKeys.
                EXPECT_TRUE(kept.size() == 2 || kept.size() == 3002) << kept.size();
                // A missing record becomes an empty one, whose data does not match, so the test
                // fails on this line instead of throwing on an empty optional.
                EXPECT_EQ(prefs->ReadRecord("board").record.value_or(eng::SavedRecord{}).data, "\x01\x02");
                EXPECT_EQ(prefs->GetInt("HighScore"), 7);
                EXPECT_EQ(prefs->GetInt("Stage"), 4);
                EXPECT_FALSE(prefs->HasKey("Stagf"));
                break;
        }
        EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), FixtureRow));
        // The name beside the save with ".salvage" added must not stay behind, whether or not
        // there were rows to rescue.
        EXPECT_FALSE(fs::exists(file.string() + ".salvage"));
        // SQLite may have made a -shm index beside a -wal; it goes along with the other two.
        ASSERT_GE(moved.size(), hadLog ? 2u : 1u);
        ASSERT_LE(moved.size(), hadLog ? 3u : 1u);
        const fs::path& aside = moved.front();
        EXPECT_EQ(aside.parent_path(), dir.path());
        EXPECT_TRUE(aside.filename().string().starts_with("prefs.db.corrupt-"));
        // Compares the length alone, so the test does not depend on the clock: the stamp takes the
        // place of the letters after the dash.
        EXPECT_EQ(aside.filename().string().size(), std::string("prefs.db.corrupt-YYYYMMDD-HHMMSS").size());
        EXPECT_EQ(ReadBytes(aside), before);
        if (hadLog) {
            EXPECT_EQ(ReadBytes(aside.string() + "-wal"), logBefore);
        }

        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, eng::LogLevel::Warning);
        EXPECT_NE(log.lines[0].second.find(file.string()), std::string::npos) << log.lines[0].second;
        EXPECT_NE(log.lines[0].second.find(aside.string()), std::string::npos) << log.lines[0].second;

        // The fresh store is a real one: it keeps what is written, and the next launch is quiet.
        prefs->SetInt("Stage", 2);
        // The folder must be let go before it can be opened again. The count of moved files and
        // the single log line then show that the second start found nothing to complain of.
        prefs.reset();
        EXPECT_EQ(Prefs::OpenFile(dir.path()).GetInt("Stage"), 2);
        EXPECT_EQ(CorruptFiles(dir.path()).size(), moved.size());
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

// Counts what lies in the table itself, bad rows included, where All() gives just the rows the
// store accepted. A table that cannot be read gives -1, which is not mistaken for an empty one.
int RowCount(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &stmt, nullptr);
    const int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
}

// One row the games must not see, among rows they must keep. key is the text key it spoils
// (none for a key that is not text); the warning must show key and value as written.
struct BadRow {
    const char* name;
    const char* row;
    const char* key;
    const char* showsKey;
    const char* showsValue;
};

// Each row goes into a table that already holds three good ones. Some values are integers outside
// the range of their key, others are not integers at all. 2^40 is here because its low 32 bits are
// zero: cut down to an int it would pass for a plain 0, so it has to be judged at its full width.
const BadRow kBadRows[] = {
    {"stage past any formula", "('Stage', 1000000000)", "Stage", "\"Stage\"", "1000000000"},
    {"stage below the first", "('Stage', -2)", "Stage", "\"Stage\"", "-2"},
    {"negative best", "('HighScore', -1)", "HighScore", "\"HighScore\"", "-1"},
    {"sound level above on", "('sfx', 5)", "sfx", "\"sfx\"", "5"},
    {"text value", "('sfx', 'loud')", "sfx", "\"sfx\"", "\"loud\""},
    {"blob value", "('Stage', X'00ff')", "Stage", "\"Stage\"", "X'00FF'"},
    {"blob key", "(X'5374616765', 3)", nullptr, "X'5374616765'", "3"},
    {"2^40", "('HighScore', 1099511627776)", "HighScore", "\"HighScore\"", "1099511627776"},
};

// One row's test, in a function of its own so that a failed ASSERT or the early return ends this
// row and the loop in the test goes on with the next.
void CheckBadRowIsDropped(const BadRow& c) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    // A table without NOT NULL or strict types, as a hand-made save may have.
    MakeDb(file, std::string("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);"
                             "INSERT INTO prefs VALUES('HighScoreSt', 75), ('LangState', 2), ('upAch', 5), ") +
                     c.row + ";");
    {
        LogCapture log;
        Prefs prefs = Prefs::OpenFile(dir.path(), app::GameKeyRanges());
        EXPECT_TRUE(CorruptFiles(dir.path()).empty());
        EXPECT_EQ(prefs.All(), (Entries{{"HighScoreSt", 75}, {"LangState", 2}, {"upAch", 5}}));
        ASSERT_EQ(log.lines.size(), 1u);
        const auto& [level, line] = log.lines[0];
        EXPECT_EQ(level, eng::LogLevel::Warning);
        EXPECT_NE(line.find(c.showsKey), std::string::npos) << line;
        EXPECT_NE(line.find(c.showsValue), std::string::npos) << line;
        // The three good rows and the bad one. Leaving it out is a matter of reading; opening the
        // store does not change the table.
        EXPECT_EQ(RowCount(file), 4) << "the bad row is left for the player to see";
        // A key that is a blob has no text name to ask for, so the rest applies to the other rows.
        if (!c.key) return;

        // Read as never written: even a write that only raises takes the place of the row.
        EXPECT_FALSE(prefs.HasKey(c.key));
        EXPECT_EQ(prefs.GetInt(c.key), 0);
        prefs.RaiseInt(c.key, 0);
    }
    LogCapture log;
    // 0 is within the range of every key spoiled above, so this start is silent only if the write
    // really replaced the bad row in the file. Had it changed no more than the cache, the same
    // warning would come again.
    Prefs reopened = Prefs::OpenFile(dir.path(), app::GameKeyRanges());
    EXPECT_TRUE(reopened.HasKey(c.key));
    EXPECT_EQ(reopened.GetInt(c.key), 0);
    EXPECT_EQ(reopened.GetInt("HighScoreSt"), 75);
    EXPECT_TRUE(log.lines.empty());
}

TEST(PrefsFile, BadRowIsDroppedWithOneWarningAndTheRestKept) {
    for (const BadRow& c : kBadRows) {
        SCOPED_TRACE(c.name);
        CheckBadRowIsDropped(c);
    }
}

// The stamp in the name goes down to the second, and both opens usually fall within one. The names
// must differ all the same, or the second save would take the place of the first. The contents are
// compared as a set because which file sorts first is not the point.
TEST(PrefsFile, SecondDamagedSaveInTheSameSecondGetsItsOwnName) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    WriteBytes(file, RandomBytes(4096, 1));
    LogCapture log;
    Prefs::OpenFile(dir.path());
    WriteBytes(file, RandomBytes(4096, 2));
    Prefs::OpenFile(dir.path());
    auto moved = CorruptFiles(dir.path());
    ASSERT_EQ(moved.size(), 2u);
    std::set<std::string> contents{ReadBytes(moved[0]), ReadBytes(moved[1])};
    EXPECT_EQ(contents, (std::set<std::string>{RandomBytes(4096, 1), RandomBytes(4096, 2)}));
}

TEST(PrefsFile, StoreThatCannotBeOpenedIsAnErrorNamingThePath) {
    TempDir dir;
    const fs::path blocker = dir.path() / "a-file";
    WriteBytes(blocker, "not a folder");
    const fs::path dbIsFolder = dir.path() / "db-is-folder";
    fs::create_directories(dbIsFolder / "prefs.db");

    // Two ways to fail: a folder that cannot be made because a file stands in its path, and a
    // folder whose prefs.db is itself a folder. Neither is a damaged save, so nothing may be moved
    // aside. CorruptFiles looks no deeper than dir, and the check after the loop covers the folder
    // inside db-is-folder.
    for (const fs::path& dataDir : {blocker / "stackrise", dbIsFolder}) {
        SCOPED_TRACE(dataDir.string());
        try {
            Prefs::OpenFile(dataDir);
            ADD_FAILURE() << "opened";
        } catch (const PrefsError& e) {
            EXPECT_NE(std::string(e.what()).find(dataDir.string()), std::string::npos) << e.what();
        }
        EXPECT_TRUE(CorruptFiles(dir.path()).empty());
    }
    EXPECT_TRUE(fs::is_directory(dbIsFolder / "prefs.db"));
    EXPECT_EQ(ReadBytes(blocker), "not a folder");
}

// ---- one running copy per data folder -------------------------------------------------------

TEST(DataDirLock, SecondStoreOnTheFolderIsRefusedUntilTheFirstCloses) {
    // Everything happens inside one process, so the refusal has to work between two stores of the
    // same program as well as between two programs. The value written after the refused open is
    // the one read at the end, which shows that the first store kept working.
    TempDir dir, other;
    std::optional<Prefs> first(Prefs::OpenFile(dir.path()));
    first->SetInt("HighScore", 22921);
    try {
        Prefs::OpenFile(dir.path());
        ADD_FAILURE() << "opened twice";
    } catch (const eng::DataDirInUse& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("already running"), std::string::npos) << msg;
        EXPECT_NE(msg.find(dir.path().string()), std::string::npos) << msg;
    }
    EXPECT_NO_THROW(Prefs::OpenFile(other.path()));  // the hold is the folder's, not the process's
    first->SetInt("HighScore", 22922);              // the refused open took nothing from the holder
    first.reset();
    EXPECT_EQ(Prefs::OpenFile(dir.path()).GetInt("HighScore"), 22922);
}

// The game's output and exit code, run to the end.
std::string RunGame(const std::string& args, int& code) {
    // The output goes to a folder of its own that is removed on return, after the file has been
    // read into the result. Errors are sent to the same file, so the text is what a player would
    // see in a terminal.
    TempDir out;
    const fs::path file = out.path() / "out";
    const std::string cmd = std::string(STACKRISE_BINARY) + " " + args + " >" + file.string() + " 2>&1";
    code = WEXITSTATUS(std::system(cmd.c_str()));
    return ReadBytes(file);
}

TEST(DataDirLock, SecondRunningGameOnTheFolderSaysSoInOneLineAndExits) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const std::string dataArg = "--data-dir " + data.string();

    // The first copy runs until it is killed.
    posix_spawn_file_actions_t quiet;
    // The first copy shares the test's output unless told otherwise, and it runs alongside the
    // test, so both of its streams go to /dev/null.
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const std::string binary = STACKRISE_BINARY, dataPath = data.string();
    std::vector<std::string> argv = {binary, "--headless", "--scene", "EngineTest", "--frames", "2000000000",
                                     "--data-dir", dataPath};
    // These point into the strings of argv, which must not be changed or destroyed before the
    // spawn. The null at the end is how the new program's argument list is closed.
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    struct Running {
        pid_t pid = 0;
        // May be called more than once: the process is waited for and the number is cleared, so
        // the destructor does not signal a number the system may since have given to another
        // process.
        void Kill() {
            if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
            pid = 0;
        }
        ~Running() { Kill(); }
    } first;  // also when the test stops early
    ASSERT_EQ(posix_spawn(&first.pid, binary.c_str(), &quiet, nullptr, cargv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);

    // The store file appears only once the folder is held.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(data / "prefs.db") && std::chrono::steady_clock::now() < deadline) {
        // 0 means the child is still running. Without this check a first copy that failed to start
        // would be noticed only after the full 60 seconds.
        ASSERT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0) << "the first copy stopped by itself";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(data / "prefs.db"));

    int code = 0;
    const std::string out = RunGame("--headless --frames 1 " + dataArg, code);
    EXPECT_NE(code, 0) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("already running with data folder \"" + data.string() + "\""), std::string::npos) << out;

    // A killed game leaves nothing held behind.
    first.Kill();
    const std::string again = RunGame("--headless --frames 1 " + dataArg, code);
    EXPECT_EQ(code, 0) << again;
}

// ---- warnings stay one readable line ---------------------------------------------------------

// The store's start-up warnings: however odd or large or many the rows, a few short lines.
TEST(PrefsFile, StartWarningsAreFewShortSingleLines) {
    // rows is spliced behind one good row, so it may hold several statements, as the last case
    // does. That case makes 1 + 19999 = 20000 bad rows: three get a line each and a fourth line
    // counts the other 19997.
    const struct {
        const char* name;
        std::string rows;
        size_t lines;
        const char* shows;
    } cases[] = {
        {"five megabyte blob", "('Stage', zeroblob(5000000))", 1, "(5000000 bytes)"},
        {"five megabyte text", "('Stage', printf('%.*c', 5000000, 'x'))", 1, "(5000000 bytes)"},
        {"key with a newline and an escape", "(char(83, 10, 27, 91, 50, 74), 'x')", 1, "\"S\\n\\x1b[2J\""},
        {"twenty thousand bad rows",
         "('first', 'x'); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 19999)"
         " INSERT INTO prefs SELECT 'bad ' || i, 'x' FROM n",
         4, "19997 more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeDb(dir.path() / "prefs.db", "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);"
                                        "INSERT INTO prefs VALUES('HighScoreSt', 75), " + c.rows + ";");
        LogCapture log;
        Prefs prefs = Prefs::OpenFile(dir.path(), app::GameKeyRanges());
        EXPECT_EQ(prefs.All(), (Entries{{"HighScoreSt", 75}}));
        ASSERT_EQ(log.lines.size(), c.lines);
        for (const auto& [level, line] : log.lines) {
            EXPECT_EQ(level, eng::LogLevel::Warning);
            EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
            // Line breaks and escape characters from the file may appear only in their written-out
            // form. Raw, they would split the warning or be acted on by the terminal.
            EXPECT_EQ(line.find_first_of("\n\r\x1b"), std::string::npos) << line.substr(0, 400);
        }
        EXPECT_NE(log.lines.back().second.find(c.shows), std::string::npos) << log.lines.back().second.substr(0, 400);
    }
}

TEST(Prefs, ValuesOutsideTheirRangesGetAFewLinesAndACount) {
    auto backend = std::make_unique<eng::MemoryPrefsBackend>();
    eng::KeyRanges ranges;
    for (int i = 0; i < 10; ++i) {
        // The newline in the key is a real one, and the warning is expected to show it as a
        // backslash and an n. With ten values of 7 against a range of 0 to 1, three lines name a
        // key and the fourth counts the other 7.
        const std::string key = "key\n" + std::to_string(i);
        ranges.Set(key, {0, 1});
        backend->set(key, 7);
    }
    LogCapture log;
    Prefs prefs(std::move(backend), ranges);
    EXPECT_TRUE(prefs.All().empty());
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_NE(log.lines[0].second.find("\"key\\n0\""), std::string::npos) << log.lines[0].second;
    EXPECT_NE(log.lines[3].second.find("7 more"), std::string::npos) << log.lines[3].second;
}

// ---- a disk that stops taking writes ---------------------------------------------------------

// Every SQLite file opened while it is installed goes through it; while full, every write
// fails as a full disk makes it fail.
class FullDisk {
public:
    // Wraps SQLite's default file layer. The copy keeps its other functions, and just the opening
    // of files and what is done with an open file go through this class. It must outlive every
    // connection opened through it, so tests declare the disk before the store.
    FullDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "full-disk-test";
        // SQLite sets aside this many bytes for each file it opens: first our File, then right
        // behind it the room the real layer needs for its own.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        methods_ = {};
        // Version 3 promises the shared memory calls and the fetch calls as well. They are passed
        // on without a check, so the real layer has to have them too. Write-ahead logging needs
        // the shared memory ones.
        methods_.iVersion = 3;
        methods_.xClose = [](sqlite3_file* f) { return Inner(f)->pMethods->xClose(Inner(f)); };
        methods_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Inner(f)->pMethods->xRead(Inner(f), b, n, o); };
        // The one call that can fail on purpose. Reads, locks and the rest still work, so a save
        // on a full disk can be opened and read.
        methods_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return Self(f)->full ? SQLITE_FULL : Inner(f)->pMethods->xWrite(Inner(f), b, n, o);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return Inner(f)->pMethods->xTruncate(Inner(f), n); };
        methods_.xSync = [](sqlite3_file* f, int flags) { return Inner(f)->pMethods->xSync(Inner(f), flags); };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return Inner(f)->pMethods->xFileSize(Inner(f), n); };
        methods_.xLock = [](sqlite3_file* f, int l) { return Inner(f)->pMethods->xLock(Inner(f), l); };
        methods_.xUnlock = [](sqlite3_file* f, int l) { return Inner(f)->pMethods->xUnlock(Inner(f), l); };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* r) { return Inner(f)->pMethods->xCheckReservedLock(Inner(f), r); };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* a) { return Inner(f)->pMethods->xFileControl(Inner(f), op, a); };
        methods_.xSectorSize = [](sqlite3_file* f) { return Inner(f)->pMethods->xSectorSize(Inner(f)); };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) { return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f)); };
        methods_.xShmMap = [](sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
            return Inner(f)->pMethods->xShmMap(Inner(f), pg, sz, ext, p);
        };
        methods_.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return Inner(f)->pMethods->xShmLock(Inner(f), o, n, fl); };
        methods_.xShmBarrier = [](sqlite3_file* f) { Inner(f)->pMethods->xShmBarrier(Inner(f)); };
        methods_.xShmUnmap = [](sqlite3_file* f, int del) { return Inner(f)->pMethods->xShmUnmap(Inner(f), del); };
        methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Inner(f)->pMethods->xFetch(Inner(f), o, n, p); };
        methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Inner(f)->pMethods->xUnfetch(Inner(f), o, p); };
        // The 1 makes this the default layer, so the store picks it up without knowing of it, and
        // so does the connection that RawValue opens.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FullDisk() { sqlite3_vfs_unregister(&vfs_); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Looked at on each write, so a test can fill or empty the disk while the store has its files
    // open.
    bool full = false;

private:
    struct File {
        // Has to come first: SQLite knows the file by a pointer to this member, and Inner and Self
        // turn that pointer back into one to the whole File.
        sqlite3_file base;
        FullDisk* disk;
        sqlite3_file* inner;
    };
    static sqlite3_file* Inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }
    static FullDisk* Self(sqlite3_file* f) { return reinterpret_cast<File*>(f)->disk; }
    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out) {
        auto* file = reinterpret_cast<File*>(f);
        file->disk = static_cast<FullDisk*>(vfs->pAppData);
        file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
        // The real layer is handed its own description and not our copy, whose pAppData has been
        // replaced with a pointer to this object.
        const int rc = file->disk->real_->xOpen(file->disk->real_, name, file->inner, flags, out);
        // SQLite closes a file whose methods are set even when opening it failed. If the real
        // layer left them null there is nothing to close, and that has to be passed on.
        file->base.pMethods = file->inner->pMethods ? &file->disk->methods_ : nullptr;
        return rc;
    }

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
    sqlite3_io_methods methods_;
};

// How the game finds out that the disk has room again.
const struct {
    const char* name;
    // Takes the optional and not the store in it, so that one of the ways can be to close the
    // store.
    std::function<void(std::optional<Prefs>&)> noticeRoom;
} kRoomAgain[] = {
    {"the next write", [](std::optional<Prefs>& p) { p->SetInt("From", 1); }},
    {"the host's retry", [](std::optional<Prefs>& p) { p->RetryUnsaved(); }},
    {"closing the store", [](std::optional<Prefs>& p) { p.reset(); }},
};

TEST(PrefsFile, FullDiskWarnsOnceAndStoresWhatWaitsWhenThereIsRoom) {
    for (const auto& c : kRoomAgain) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "prefs.db";
        FullDisk disk;
        std::optional<Prefs> prefs(Prefs::OpenFile(dir.path()));
        prefs->SetInt("HighScore", 5);
        prefs->SetInt("LvlNum", 2);
        ASSERT_TRUE(prefs->WriteRecord("board", 1, "turn 1"));

        LogCapture log;
        disk.full = true;
        // 600 refused writes may cost the player one warning, not hundreds. The last round leaves
        // a best of 100 + 200 = 300 and stage 200, the values that must reach the file once there
        // is room.
        for (int game = 1; game <= 200; ++game) {
            prefs->RaiseInt("HighScore", 100 + game);
            prefs->SetInt("Stage", game);
            EXPECT_FALSE(prefs->WriteRecord("board", 1, "turn 2"));
        }
        // "turn 1" is still in the file, since the disk takes no erase either, but the store must
        // answer as if it were gone. The reopening at the end shows that the erase was kept
        // waiting with the other writes and then carried out.
        prefs->EraseRecord("board");  // the game ended
        EXPECT_FALSE(prefs->ReadRecord("board").record);
        prefs->RetryUnsaved();
        // The store answers with the new value while the file still holds the 5 from before the
        // disk filled up.
        EXPECT_EQ(prefs->GetInt("HighScore"), 300);
        EXPECT_EQ(RawValue(file, "HighScore"), 5);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, eng::LogLevel::Warning);
        EXPECT_NE(log.lines[0].second.find(file.string()), std::string::npos) << log.lines[0].second;
        EXPECT_NE(log.lines[0].second.find("full"), std::string::npos) << log.lines[0].second;

        disk.full = false;
        c.noticeRoom(prefs);
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_NE(log.lines[1].second.find("again"), std::string::npos) << log.lines[1].second;
        EXPECT_EQ(RawValue(file, "HighScore"), 300);
        EXPECT_EQ(RawValue(file, "Stage"), 200);
        // Written while there was room and not touched since: catching up must not disturb it.
        EXPECT_EQ(RawValue(file, "LvlNum"), 2);
        // Does nothing in the case that has already closed the store. In the others it frees the
        // folder for the next open.
        prefs.reset();
        EXPECT_FALSE(Prefs::OpenFile(dir.path()).ReadRecord("board").record);
    }
}

TEST(PrefsFile, EraseRefusedByAFullDiskStillComesBeforeTheWritesAfterIt) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    FullDisk disk;
    Prefs prefs = Prefs::OpenFile(dir.path());
    prefs.SetInt("HighScore", 5);
    prefs.SetInt("Stage", 3);
    ASSERT_TRUE(prefs.WriteRecord("board", 1, "turn 1"));
    disk.full = true;
    LogCapture log;
    // The order is what counts. Were the erase forgotten, HighScore would still be 5 in the file;
    // were it carried out after the write that followed it, Stage would be missing instead of 1.
    prefs.DeleteAll();
    prefs.SetInt("Stage", 1);
    EXPECT_FALSE(prefs.ReadRecord("board").record);
    disk.full = false;
    prefs.RetryUnsaved();
    EXPECT_EQ(RawValue(file, "HighScore"), std::nullopt);
    EXPECT_EQ(RawValue(file, "Stage"), 1);
    EXPECT_FALSE(prefs.ReadRecord("board").record);
    // One line when the disk refused the erase and one when the writes went through.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(PrefsFile, StartOnAFullDiskSaysItCannotWrite) {
    TempDir dir;
    FullDisk disk;
    disk.full = true;
    try {
        Prefs::OpenFile(dir.path());
        ADD_FAILURE() << "opened";
    } catch (const PrefsError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("cannot write"), std::string::npos) << msg;
        EXPECT_NE(msg.find((dir.path() / "prefs.db").string()), std::string::npos) << msg;
    }
    // A save that is already there opens and reads; only its writes wait.
    disk.full = false;
    // This store lives for one statement, so the 9 is in the file and the folder is free before
    // the disk is filled again.
    Prefs::OpenFile(dir.path()).SetInt("HighScore", 9);
    disk.full = true;
    LogCapture log;
    {
        Prefs prefs = Prefs::OpenFile(dir.path());
        EXPECT_EQ(prefs.GetInt("HighScore"), 9);
        EXPECT_TRUE(log.lines.empty());
        // Gives the first of the two lines counted below. The second comes as the store closes at
        // the end of the block, with the disk still full.
        prefs.SetInt("HighScore", 10);
    }
    // Still full at the end of the run: the player is told what was lost.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].second.find("never written"), std::string::npos) << log.lines[1].second;
}

// ---- where the file lives --------------------------------------------------------------------

class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name) {
        // Copied at once, because the text that getenv points to may not survive the setenv calls
        // to come. A variable that was not set stays nullopt and is unset again at the end, which
        // is not the same as setting it to an empty string.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~ScopedEnv() { Set(old_); }
    void Set(const std::optional<std::string>& v) {
        if (v) setenv(name_, v->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // The pointer is kept, not a copy of the name, so the name must live as long as the object;
    // both uses pass a literal.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDir, FollowsXdgDataHomeElseHome) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    // An XDG_DATA_HOME that is empty or relative counts as not set, and the folder falls back to
    // the one under HOME. A relative path would otherwise put the save in a different place for
    // each folder the game is started from.
    const Case cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/stackrise"},
        {std::nullopt, "/home/p", "/home/p/.local/share/stackrise"},
        {"", "/home/p", "/home/p/.local/share/stackrise"},
        {"relative/data", "/home/p", "/home/p/.local/share/stackrise"},
    };
    ScopedEnv xdg("XDG_DATA_HOME"), home("HOME");
    for (const auto& c : cases) {
        xdg.Set(c.xdg);
        home.Set(c.home);
        EXPECT_EQ(eng::DefaultDataDir(), fs::path(c.expected)) << c.xdg.value_or("(unset)");
    }
}

}  // namespace
