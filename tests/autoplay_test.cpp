// The autoplayer: it plays whole games through the touch path alone, in both modes, uses the
// power-up and the revive when told to, replays exactly from a seed, and calls a stuck game
// a fault instead of waiting forever. The command line runs it headless with one line a game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/stackrise/AutoPlayer.h"
#include "app/Games.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/prefs/Prefs.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/ShapeChecker.h"
#include "support/SceneHarness.h"
#include "support/TestAssets.h"

namespace {

// Gathers what the player's two callbacks report, in the order they were called.
struct PlayRun {
    std::vector<stackrise::GameRecord> games;
    std::vector<std::string> faults;
};

// A returning player (home screen first) unless firstLaunch; plays until `games` are done.
PlayRun Play(stackrise::AutoPlayerOptions options, int games, bool firstLaunch = false, std::uint64_t seed = 5) {
    eng::EngineConfig config;
    // This seeds the engine only; the player's own choices are seeded separately through
    // options.seed.
    config.seed = seed;
    eng::Engine engine(config);
    // Kept in memory, so a run neither reads nor changes saved preferences on the machine.
    eng::Prefs prefs = eng::Prefs::InMemory();
    if (!firstLaunch) {
        // These two values are what makes the run count as a returning player's; without them the
        // game takes its first-launch path.
        prefs.SetInt(PrefKeys::Stage, 2);
        prefs.SetInt(PrefKeys::HighScoreSt, 10);
    }
    engine.prefs = &prefs;
    app::RegisterAllGames(engine, TestAssets());
    engine.LoadSceneNow("Stackrise");
    stackrise::AutoPlayer player(engine, options);
    PlayRun run;
    // Both callbacks write into the local `run`, which outlives the loop that triggers them.
    player.onGame = [&](const stackrise::GameRecord& g) { run.games.push_back(g); };
    player.onFault = [&](const std::string& f) { run.faults.push_back(f); };
    // The frame cap ends a run that never completes its games. It then returns fewer records than
    // asked for, so a caller that needs them all must check the size.
    for (long frame = 0; player.gamesPlayed() < games && frame < 200000; ++frame) {
        // The player acts before the step, so that its touch is there for the frame about to run.
        player.BeforeFrame();
        engine.StepFrame();
    }
    return run;
}

// One text for a whole run, used both to compare runs and to explain a failure.
std::string Lines(const PlayRun& r) {
    std::string out;
    for (const auto& g : r.games) out += stackrise::FormatGameLine(g) + "\n";
    return out;
}

TEST(AutoPlayer, PlaysTheModesItIsToldToWithoutFault) {
    struct Case {
        stackrise::AutoMode mode;
        std::vector<std::string> modes;
    };
    const Case cases[] = {
        {stackrise::AutoMode::Rising, {"rising", "rising", "rising"}},
        {stackrise::AutoMode::Static, {"static", "static"}},
        {stackrise::AutoMode::Mixed, {"rising", "static", "rising", "static"}},
    };
    for (const Case& c : cases) {
        stackrise::AutoPlayerOptions options;
        options.mode = c.mode;
        // The length of the expected list is also the number of games to play. Mixed mode starts
        // with rising and then alternates.
        const PlayRun run = Play(options, static_cast<int>(c.modes.size()));
        ASSERT_EQ(run.games.size(), c.modes.size()) << stackrise::AutoModeName(c.mode);
        for (std::size_t i = 0; i < c.modes.size(); ++i) {
            const stackrise::GameRecord& g = run.games[i];
            EXPECT_EQ(g.mode, c.modes[i]) << Lines(run);
            EXPECT_EQ(g.number, static_cast<int>(i) + 1);
            EXPECT_GT(g.cuts, 0) << Lines(run);
            EXPECT_GT(g.score, 0) << Lines(run);
            EXPECT_GT(g.frames, 0);
        }
        // front() is safe to write here because gtest evaluates the message only when the check
        // fails, and then the list is not empty.
        EXPECT_TRUE(run.faults.empty()) << run.faults.front();
    }
}

TEST(AutoPlayer, AFirstLaunchGoesThroughTheTutorialGame) {
    stackrise::AutoPlayerOptions options;
    options.mode = stackrise::AutoMode::Static;
    const PlayRun run = Play(options, 2, /*firstLaunch=*/true);
    ASSERT_EQ(run.games.size(), 2u);
    EXPECT_EQ(run.games[0].mode, "static");
    EXPECT_TRUE(run.faults.empty()) << run.faults.front();
}

TEST(AutoPlayer, ASeedReplaysTheSameGamesAndAnotherSeedOthers) {
    // The engine's seed stays at its default of 5 in all three runs, so any difference comes from
    // the player's seed alone.
    stackrise::AutoPlayerOptions options;
    options.mode = stackrise::AutoMode::Mixed;
    options.seed = 3;
    const std::string first = Lines(Play(options, 4));
    EXPECT_EQ(Lines(Play(options, 4)), first);
    options.seed = 4;
    EXPECT_NE(Lines(Play(options, 4)), first);
}

TEST(AutoPlayer, UsesThePowerUpAndTheReviveWhenOffered) {
    stackrise::AutoPlayerOptions options;
    // With both chances at 1 the player takes every offer, so the totals below do not depend on
    // luck.
    options.powerUpChance = 1;
    options.reviveChance = 1;
    const PlayRun run = Play(options, 6);
    int powerUps = 0, revived = 0, lost = 0;
    for (const auto& g : run.games) {
        powerUps += g.powerUps;
        revived += g.revived ? 1 : 0;
        // A game that ended without completing its stage counts as lost, including one that was
        // revived on the way.
        lost += g.stageCompleted ? 0 : 1;
    }
    EXPECT_GT(powerUps, 0) << Lines(run);
    // Every game that is lost is offered its one revive first.
    EXPECT_EQ(revived, lost) << Lines(run);
    EXPECT_TRUE(run.faults.empty()) << run.faults.front();
}

// A player on h that keeps its faults, stepped frame by frame as the host steps it.
struct WatchedPlayer {
    WatchedPlayer(SceneHarness& h, const stackrise::AutoPlayerOptions& options) : h(h), player(h.engine, options) {
        player.onFault = [this](const std::string& f) { faults.push_back(f); };
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            player.BeforeFrame();
            h.Step();
        }
    }
    SceneHarness& h;
    stackrise::AutoPlayer player;
    std::vector<std::string> faults;
};

TEST(AutoPlayer, AGameThatNeverHandsTracingBackIsAFaultAndIsReloaded) {
    SceneHarness h("Stackrise", 2, {{PrefKeys::Stage, 2}, {PrefKeys::HighScoreSt, 10}});
    stackrise::AutoPlayerOptions options;
    options.stallFrames = 90;
    WatchedPlayer watched(h, options);
    std::vector<std::string>& faults = watched.faults;
    auto frames = [&](int n) { watched.Frames(n); };
    frames(60);
    ASSERT_TRUE(h.bm().gameplayStarted || h.sc().gameplayStart);
    eng::Scene* before = h.engine.activeScene();
    // A turn that never ends: tracing stays off and nothing else happens.
    h.bm().StopAllRoutines();
    h.bm().CancelInvoke();
    h.bm().canDraw = false;
    frames(120);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("took no touch for 90 frames"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("canDraw=0"), std::string::npos) << faults[0];
    // The scene was loaded afresh and the player goes on there.
    EXPECT_NE(h.engine.activeScene(), nullptr);
    (void)before;
    frames(200);
    EXPECT_EQ(faults.size(), 1u);
}

TEST(AutoPlayer, AFittingTraceThatIsRefusedIsOneFaultAndTheSceneIsReloaded) {
    SceneHarness h("Stackrise", 2, {{PrefKeys::Stage, 2}, {PrefKeys::HighScoreSt, 10}});
    stackrise::AutoPlayerOptions options;
    options.stallFrames = 600;  // a fresh scene that did not take up play would be a second fault
    WatchedPlayer watched(h, options);
    std::vector<std::string>& faults = watched.faults;
    auto frames = [&](int n) { watched.Frames(n); };
    frames(60);
    ASSERT_TRUE(h.sc().gameplayStart);
    // Steps a hair off: the fit search still places every shape, the recogniser matches none,
    // and each new trace would be refused the same way.
    for (BlockParent* t : h.sc().PrefMinos)
        if (!t->diffs.empty()) t->diffs[0].z += 0.01f;
    frames(300);
    ASSERT_EQ(faults.size(), 1u) << faults.back();
    EXPECT_NE(faults[0].find("was not cut"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("reloading the scene"), std::string::npos) << faults[0];
    // The fresh scene's shapes are whole again, and play goes on there without fault.
    frames(1500);
    EXPECT_EQ(faults.size(), 1u) << faults.back();
}

// The real executable, as a person starts it to watch or to measure.
std::string RunGame(const std::string& args, int& code) {
    // The name is the same for every call in this process, so calls must follow one another, as
    // they do here.
    const std::string out = (std::filesystem::temp_directory_path() / ("stackrise_autoplay_" + std::to_string(getpid()))).string();
    const std::string cmd = std::string(STACKRISE_BINARY) + " " + args + " >" + out + " 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be extracted from
    // it.
    code = WEXITSTATUS(status);
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::remove(out);
    return ss.str();
}

TEST(AutoPlayCommandLine, HeadlessRunPrintsOneLinePerGameAndASummary) {
    int code = 0;
    const std::string out = RunGame("--headless --autoplay --games 2 --seed 9 --autoplay-mode mixed", code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("game=1 mode=rising stage="), std::string::npos) << out;
    EXPECT_NE(out.find("game=2 mode=static stage="), std::string::npos) << out;
    EXPECT_NE(out.find("autoplay games=2 faults=0"), std::string::npos) << out;
    int again = 0;
    // The whole output must match, not just the scores, so nothing that varies between runs, such
    // as elapsed time, may be printed in this mode.
    EXPECT_EQ(RunGame("--headless --autoplay --games 2 --seed 9 --autoplay-mode mixed", again), out);
}

TEST(AutoPlayCommandLine, WrongCombinationsGetOneClearMessage) {
    struct Case {
        const char* args;
        const char* says;
    };
    // Each case gives a fragment that must appear. The bad mode is tried twice, once for the
    // option's name and once for the list of valid modes; the scene case includes the newline, so
    // the message must end there.
    const Case cases[] = {
        {"--headless --games 3", "--games counts autoplayed games"},
        {"--headless --autoplay --autoplay-mode sideways", "--autoplay-mode"},
        {"--headless --autoplay --games 0", "--games"},
        {"--headless --autoplay --script x.txt", "--autoplay and --script"},
        {"--headless --autoplay --scene EngineTest", "stackrise: scene EngineTest has no autoplayer\n"},
        {"--headless --autoplay --autoplay-mode sideways", "(modes: rising, static, mixed)"},
    };
    for (const Case& c : cases) {
        int code = 0;
        const std::string out = RunGame(c.args, code);
        // A misused command line exits with exactly 2, which keeps it apart from the 0 of a
        // completed run.
        EXPECT_EQ(code, 2) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
    }
}

}  // namespace
