#include "app/Soak.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "app/Dump.h"
#include "app/Games.h"
#include "app/Replays.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/core/Log.h"
#include "engine/core/ReplayRecorder.h"
#include "engine/services/GameServices.h"
#include "engine/prefs/Prefs.h"

namespace app {
namespace {

constexpr std::size_t kKeptFaultLines = 20;

// The first line where two dumps part, for a fault line.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    auto lineAt = [i](const std::string& s) {
        const std::size_t from = s.rfind('\n', i == 0 ? 0 : i - 1);
        const std::size_t start = from == std::string::npos ? 0 : from + 1;
        return s.substr(start, std::min<std::size_t>(120, s.find('\n', i) - start));
    };
    return "played: " + lineAt(a) + " / replayed: " + lineAt(b);
}

// A player for the scene, in the mode asked for when it knows it.
std::unique_ptr<eng::Player> MakePlayer(eng::Engine& engine, const eng::PlayerEntry& entry, const SoakOptions& o) {
    eng::PlayerOptions po;
    po.seed = o.seed;
    if (std::find(entry.modes.begin(), entry.modes.end(), o.mode) != entry.modes.end()) po.mode = o.mode;
    return entry.make(engine, po);
}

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
        prefs.emplace(o.dataDir.empty() ? eng::Prefs::InMemory() : eng::Prefs::OpenFile(o.dataDir, GameKeyRanges()));
    } catch (const std::exception& e) {
        fault(std::string("cannot open the store: ") + e.what());
        return result;
    }
    eng::EngineConfig config;
    config.seed = o.seed;
    eng::Engine engine(config);
    engine.prefs = &*prefs;
    engine.dataDir = o.dataDir;
    // The services' stand-ins as a run has them, so a replay meets the same ones.
    std::unique_ptr<eng::GameServices> services = eng::GameServices::InMemory(false);
    services->Attach(engine);
    std::optional<eng::Replay> finished;
    std::unique_ptr<eng::ReplayRecorder> recorder;
    if (o.checkReplays)
        recorder = std::make_unique<eng::ReplayRecorder>(engine, ReplayBuildId(),
                                                         [&finished](const eng::Replay& r) { finished = r; });
    const std::filesystem::path assets = o.assets.empty() ? DefaultAssetDir() : std::filesystem::path(o.assets);
    try {
        RegisterAllGames(engine, assets);
    } catch (const std::exception& e) {
        fault(e.what());
        return result;
    }
    const std::vector<std::string> scenes = o.scenes.empty() ? engine.PlayedScenes() : o.scenes;
    for (const std::string& scene : scenes) {
        if (!engine.PlayerFor(scene)) {
            fault("scene " + scene + " has no autoplayer");
            return result;
        }
    }
    if (scenes.empty()) {
        fault("no scene has an autoplayer");
        return result;
    }

    std::size_t sceneIndex = 0;
    std::shared_ptr<const eng::PlayerEntry> entry;
    std::unique_ptr<eng::Player> player;
    long playedBefore = 0;  // by the players this run had before the current one
    long framesSinceGame = 0;
    std::string current;  // the scene being played
    // Loads the scene and gives it its player; scenes that share a player keep the one playing.
    auto enter = [&](std::size_t index) {
        const std::string& scene = scenes[index];
        current = scene;
        auto next = engine.PlayerFor(scene);
        if (player) engine.LoadScene(scene);
        else engine.LoadSceneNow(scene);
        if (next == entry) return;
        if (player) playedBefore += player->gamesPlayed();
        player.reset();
        entry = next;
        player = MakePlayer(engine, *entry, o);
        player->onFault = fault;
        player->onGameEnd = [&o, &framesSinceGame, &current](const std::string& line) {
            framesSinceGame = 0;
            if (o.onGame) o.onGame(current, line);
        };
    };
    enter(sceneIndex);
    auto played = [&] { return playedBefore + player->gamesPlayed(); };
    // Growth is measured from the first game of the last scene of the first round: by then
    // every scene has been built once, and what a first build keeps for good is in the start.
    const long startAfter =
        std::min(o.games, (o.gamesPerScene > 0 ? o.gamesPerScene * static_cast<long>(scenes.size() - 1) : 0) + 1);

    while (played() < o.games) {
        const long before = played();
        try {
            player->BeforeFrame();
            engine.StepFrame();
        } catch (const std::exception& e) {
            fault(std::string("a frame threw: ") + e.what());
            engine.LoadScene(engine.activeSceneName());
        }
        ++result.frames;
        if (finished) {
            // The game ended in this frame: its replay must end in the state the game is in now.
            const std::string live = DumpState(engine);
            const ReplayCheck check = CheckReplay(*finished, assets);
            ++result.replaysChecked;
            const eng::Replay& r = *finished;
            // Its size as if the game had started at the scene load: what a minute of play costs.
            eng::Replay alone = r;
            std::erase_if(alone.inputs, [&r](const eng::ReplayInput& in) { return in.step < r.firstStep; });
            result.replayBytes += static_cast<long>(eng::EncodeReplay(alone).size());
            result.replaySteps += static_cast<long>(r.endStep - r.firstStep);
            if (!check.matched || check.dump != live) {
                ++result.replayDifferences;
                fault("the replay of a " + r.scene + " " + r.mode + " game differs: " +
                      (!check.matched ? check.mismatch : FirstDifference(live, check.dump)));
            }
            finished.reset();
        }
        if (++framesSinceGame > o.framesPerGameLimit) {
            fault("no game ended in " + std::to_string(o.framesPerGameLimit) + " frames; the run stops");
            break;
        }
        const long now = played();
        if (now == before) continue;
        if (now == startAfter) result.atStart = ReadMemoryStatus();
        if (o.onProgress && o.progressEvery > 0 && now % o.progressEvery == 0) o.onProgress(now, ReadMemoryStatus());
        if (o.gamesPerScene > 0 && now % o.gamesPerScene == 0 && now < o.games && scenes.size() > 1) {
            sceneIndex = (sceneIndex + 1) % scenes.size();
            enter(sceneIndex);
        }
    }
    result.games = played();
    result.atEnd = ReadMemoryStatus();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

}  // namespace app
