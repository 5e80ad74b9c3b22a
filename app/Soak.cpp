#include "app/Soak.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "app/Host.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace app {
namespace {

constexpr std::size_t kKeptFaultLines = 20;
const char* const kScenes[2] = {"Stackrise", "BlockCutErase"};

}  // namespace

double SoakResult::ResidentGrowthPercent() const {
    if (atStart.residentKb <= 0) return 0;
    return 100.0 * static_cast<double>(atEnd.residentKb - atStart.residentKb) / static_cast<double>(atStart.residentKb);
}

SoakResult RunSoak(const SoakOptions& o) {
    SoakResult result;
    const auto started = std::chrono::steady_clock::now();
    auto fault = [&](const std::string& what) {
        ++result.faults;
        if (result.faultLines.size() < kKeptFaultLines) result.faultLines.push_back(what);
    };

    // Errors are faults; the game's diagnostic warnings are not worth printing thousands of.
    eng::Log::Sink previous = eng::Log::SetSink([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error) fault("error logged: " + std::string(line));
    });
    struct RestoreSink {
        eng::Log::Sink sink;
        ~RestoreSink() { eng::Log::SetSink(std::move(sink)); }
    } restore{std::move(previous)};

    std::optional<eng::Prefs> prefs;
    try {
        prefs.emplace(o.dataDir.empty() ? eng::Prefs::InMemory() : eng::Prefs::OpenFile(o.dataDir));
    } catch (const std::exception& e) {
        fault(std::string("cannot open the store: ") + e.what());
        return result;
    }
    eng::EngineConfig config;
    config.seed = o.seed;
    eng::Engine engine(config);
    engine.prefs = &*prefs;
    engine.dataDir = o.dataDir;
    RegisterAllScenes(engine);
    int sceneIndex = 0;
    engine.LoadSceneNow(kScenes[sceneIndex]);

    AutoPlayerOptions ao;
    ao.mode = o.mode;
    ao.seed = o.seed;
    AutoPlayer player(engine, ao);
    long framesSinceGame = 0;
    player.onFault = fault;
    player.onGameEnd = [&](const GameRecord& g) {
        framesSinceGame = 0;
        if (o.onGame) o.onGame(g);
    };

    while (player.gamesPlayed() < o.games) {
        const long before = player.gamesPlayed();
        try {
            player.BeforeFrame();
            engine.StepFrame();
        } catch (const std::exception& e) {
            fault(std::string("a frame threw: ") + e.what());
            engine.LoadScene(engine.activeSceneName());
        }
        ++result.frames;
        if (++framesSinceGame > o.framesPerGameLimit) {
            fault("no game ended in " + std::to_string(o.framesPerGameLimit) + " frames; the run stops");
            break;
        }
        const long played = player.gamesPlayed();
        if (played == before) continue;
        if (played == 1) result.atStart = ReadMemoryStatus();
        if (o.onProgress && o.progressEvery > 0 && played % o.progressEvery == 0) o.onProgress(played, ReadMemoryStatus());
        if (o.gamesPerScene > 0 && played % o.gamesPerScene == 0 && played < o.games) {
            sceneIndex = 1 - sceneIndex;
            engine.LoadScene(kScenes[sceneIndex]);
        }
    }
    result.games = player.gamesPlayed();
    result.atEnd = ReadMemoryStatus();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

}  // namespace app
