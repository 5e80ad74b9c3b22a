// What one preference write and one read cost the frame that makes them: a write is a
// committed SQLite transaction on a real file, a read comes from the in-memory cache.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/prefs/Prefs.h"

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

void BM_PrefsGetIntFile(benchmark::State& state) {
    BenchDir dir;
    eng::Prefs prefs = eng::Prefs::OpenFile(dir.path());
    Fill(prefs);
    prefs.SetInt("HighScore", 1234);
    const std::string key = "HighScore";
    for (auto _ : state) benchmark::DoNotOptimize(prefs.GetInt(key));
}
BENCHMARK(BM_PrefsGetIntFile);

}  // namespace
