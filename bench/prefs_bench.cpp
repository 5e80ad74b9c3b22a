// What one preference write and one read cost the frame that makes them: a write is a
// committed SQLite transaction on a real file, a read comes from the in-memory cache. And what
// the store's start costs, with the full check of the file against the quick one.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/prefs/Prefs.h"
#include "game/numoria/NumoriaSave.h"

namespace {
namespace fs = std::filesystem;

class BenchDir {
public:
    BenchDir() {
        std::string tmpl = (fs::temp_directory_path() / "stackrise-prefs-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A store holding about as many keys as a long-played game does.
void Fill(eng::Prefs& prefs) {
    for (int i = 0; i < 40; ++i) prefs.SetInt("Key" + std::to_string(i), i);
}

void BM_PrefsSetIntFile(benchmark::State& state) {
    BenchDir dir;
    eng::Prefs prefs = eng::Prefs::OpenFile(dir.path());
    Fill(prefs);
    int value = 0;
    for (auto _ : state) prefs.SetInt("HighScore", ++value);
}
BENCHMARK(BM_PrefsSetIntFile);

// What the number puzzle's end of a turn costs: a full board put in its byte form and stored
// in one committed transaction (the target is under one frame, 33 ms, with room to spare).
void BM_NumoriaTurnSave(benchmark::State& state) {
    BenchDir dir;
    eng::Prefs prefs = eng::Prefs::OpenFile(dir.path());
    Fill(prefs);
    numoriasave::SavedGame g;
    for (auto& column : g.board)
        for (auto& k : column) k = {true, 3, 5};
    g.numberGoal = 12;
    g.rng = {1, 2, 3, 4};
    std::string bytes;
    for (auto _ : state) {
        ++g.score;
        numoriasave::EncodeInto(g, bytes);
        benchmark::DoNotOptimize(prefs.WriteRecord("Numoria/game", numoriasave::kFormatVersion, bytes));
    }
}
BENCHMARK(BM_NumoriaTurnSave)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetIntFile(benchmark::State& state) {
    BenchDir dir;
    eng::Prefs prefs = eng::Prefs::OpenFile(dir.path());
    Fill(prefs);
    prefs.SetInt("HighScore", 1234);
    const std::string key = "HighScore";
    for (auto _ : state) benchmark::DoNotOptimize(prefs.GetInt(key));
}
BENCHMARK(BM_PrefsGetIntFile);

// A long-played save: the keys above and a board in progress.
void FillSave(const fs::path& dir) {
    eng::Prefs prefs = eng::Prefs::OpenFile(dir);
    Fill(prefs);
    prefs.WriteRecord("board", 1, std::string(4096, 'b'));
}

void BM_PrefsOpenFile(benchmark::State& state) {
    BenchDir dir;
    FillSave(dir.path());
    for (auto _ : state) benchmark::DoNotOptimize(eng::Prefs::OpenFile(dir.path()).GetInt("Key1"));
}
BENCHMARK(BM_PrefsOpenFile)->Unit(benchmark::kMicrosecond);

// The check alone on the same file: 0 the quick check, 1 the full one the store runs.
void BM_SaveCheck(benchmark::State& state) {
    BenchDir dir;
    FillSave(dir.path());
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir.path() / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* sql = state.range(0) ? "PRAGMA integrity_check(3)" : "PRAGMA quick_check";
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_SaveCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
