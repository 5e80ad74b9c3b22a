// Whole-program figures of the game against the empty SDL2 + GL program beside it:
//   start-up: from the process being started to its first presented frame, the child's own
//     count from its start, and its memory at that frame (peak resident, resident, private);
//   idle: CPU per second on the home screen at 30 frames per second, against the empty
//     program clearing and presenting at the same rate (each from a long run less a short one).
// The game runs in a window (SDL_VIDEODRIVER=offscreen when there is no display) on a fresh
// data folder that holds a returning player, so the home screen shows, with a bake cache of its
// own: the warm-up run fills it, as a player's first start does, and the first-start figure
// empties it before each run. Each figure is the median of its runs, with their min and max.
// --start-only leaves out the idle runs (the one-core start row); --width W --height H open
// both windows at that size (the memory per window pixel, from two sizes).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
    bool ok = false;
    double wallToLineMs = 0;  // start of the process to its first-frame line
    double ownMs = 0;         // as the child counts it
    long peakKb = 0, residentKb = 0, privateKb = 0;
    double cpuMsPerSecond = 0;  // idle runs
};

double Field(const std::string& line, const char* key) {
    const std::string k = std::string(key) + "=";
    const auto at = line.find(k);
    return at == std::string::npos ? 0 : std::atof(line.c_str() + at + k.size());
}

// Starts argv, reads its stdout line by line; returns what the first-frame line said.
Run Launch(const std::vector<std::string>& args, double seconds) {
    Run run;
    int out[2];
    if (pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (err != 0) {
        close(out[0]);
        std::fprintf(stderr, "stackrise_startup: cannot start %s: %s\n", argv[0], std::strerror(err));
        return run;
    }
    std::FILE* in = fdopen(out[0], "r");
    char buf[512];
    while (std::fgets(buf, sizeof buf, in)) {
        const std::string line = buf;
        if (line.rfind("first-frame", 0) == 0 && !run.ok) {
            run.ok = true;
            run.wallToLineMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            run.ownMs = Field(line, "ms");
            run.peakKb = static_cast<long>(Field(line, "peak_resident_kb"));
            run.residentKb = static_cast<long>(Field(line, "resident_kb"));
            run.privateKb = static_cast<long>(Field(line, "private_kb"));
        }
    }
    std::fclose(in);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
    if (seconds > 0) run.cpuMsPerSecond = cpuMs / seconds;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.ok = false;
    return run;
}

Run Median(std::vector<Run> runs) {
    std::erase_if(runs, [](const Run& r) { return !r.ok; });
    if (runs.empty()) return Run{};
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.wallToLineMs < b.wallToLineMs; });
    return runs[runs.size() / 2];
}

// "name=median name_min=... name_max=..." of one figure over the runs that reached a frame.
template <class Get>
std::string Spread(const char* name, const std::vector<Run>& runs, Get get) {
    std::vector<double> v;
    for (const Run& r : runs)
        if (r.ok) v.push_back(double(get(r)));
    if (v.empty()) v.push_back(0);
    std::sort(v.begin(), v.end());
    char out[160];
    std::snprintf(out, sizeof out, "%s=%.1f %s_min=%.1f %s_max=%.1f", name, v[v.size() / 2], name, v.front(), name,
                  v.back());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = 7;
    double idleSeconds = 5;
    bool startOnly = false;
    std::vector<std::string> size;  // the windows' size options, passed on as given
    std::string dir = fs::path(argv[0]).parent_path().string();
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick")) {
            repeats = 3;
            idleSeconds = 2;
        } else if (!std::strcmp(argv[i], "--start-only")) {
            startOnly = true;
        } else if (!std::strcmp(argv[i], "--build") && i + 1 < argc) {
            dir = argv[++i];
        } else if ((!std::strcmp(argv[i], "--width") || !std::strcmp(argv[i], "--height")) && i + 1 < argc) {
            size.push_back(argv[i]);
            size.push_back(argv[++i]);
        }
    }
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string game = dir + "/stackrise", empty = dir + "/stackrise_empty_gl";
    const fs::path data = fs::temp_directory_path() / ("stackrise_startup_" + std::to_string(getpid()));
    fs::create_directories(data);
    const fs::path cache = data / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    {
        eng::Prefs prefs = eng::Prefs::OpenFile(data);
        prefs.SetInt(PrefKeys::Stage, 1);
    }
    std::vector<std::string> gameStart{game, "--exit-after-first-frame", "--data-dir", data.string()};
    std::vector<std::string> emptyStart{empty};
    gameStart.insert(gameStart.end(), size.begin(), size.end());
    emptyStart.insert(emptyStart.end(), size.begin(), size.end());
    Launch(gameStart, 0);  // the first run warms the file cache and fills the bake cache
    std::vector<Run> g, e, cold;
    for (int i = 0; i < repeats; ++i) {
        g.push_back(Launch(gameStart, 0));
        e.push_back(Launch(emptyStart, 0));
    }
    for (int i = 0; i < std::min(repeats, 3); ++i) {
        fs::remove_all(cache);
        cold.push_back(Launch(gameStart, 0));
    }
    const Run gm = Median(g), em = Median(e);
    auto wall = [](const Run& r) { return r.wallToLineMs; };
    auto priv = [](const Run& r) { return r.privateKb; };
    // Idle: the CPU of a long run less that of a short one, per second of difference, so the
    // start-up does not count. The short run lasts 3 s: the work a start leaves to the
    // background (sounds made ahead, the first layer, shaders warmed) is done by then.
    const int shortFrames = 90, longFrames = 90 + static_cast<int>(idleSeconds * 30);
    Run gi, ei;
    if (!startOnly) {
        gi.cpuMsPerSecond =
            Launch({game, "--frames", std::to_string(longFrames), "--data-dir", data.string()}, 1.0).cpuMsPerSecond -
            Launch({game, "--frames", std::to_string(shortFrames), "--data-dir", data.string()}, 1.0).cpuMsPerSecond;
        gi.cpuMsPerSecond /= idleSeconds;
        ei.cpuMsPerSecond = Launch({empty, "--seconds", std::to_string(1.0 + idleSeconds)}, 1.0).cpuMsPerSecond -
                            Launch({empty, "--seconds", "1"}, 1.0).cpuMsPerSecond;
        ei.cpuMsPerSecond /= idleSeconds;
    }
    fs::remove_all(data);
    if (!gm.ok || !em.ok) {
        std::fprintf(stderr, "stackrise_startup: a run did not reach its first frame\n");
        return 1;
    }
    std::printf("startup game_first_frame_ms=%.1f game_own_ms=%.1f empty_first_frame_ms=%.1f empty_own_ms=%.1f\n",
                gm.wallToLineMs, gm.ownMs, em.wallToLineMs, em.ownMs);
    std::printf("spread %s %s %s %s %s\n", Spread("game_ff", g, wall).c_str(), Spread("empty_ff", e, wall).c_str(),
                Spread("cold_ff", cold, wall).c_str(), Spread("game_priv", g, priv).c_str(),
                Spread("empty_priv", e, priv).c_str());
    std::printf("memory game_peak_kb=%ld game_resident_kb=%ld game_private_kb=%ld empty_peak_kb=%ld "
                "empty_resident_kb=%ld empty_private_kb=%ld\n",
                gm.peakKb, gm.residentKb, gm.privateKb, em.peakKb, em.residentKb, em.privateKb);
    if (!startOnly)
        std::printf("idle game_cpu_ms_per_s=%.1f empty_cpu_ms_per_s=%.1f seconds=%.0f\n", gi.cpuMsPerSecond,
                ei.cpuMsPerSecond, idleSeconds);
    return 0;
}
