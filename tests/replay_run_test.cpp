// Replays of whole runs of the program: a game of every scene played in a real window (the
// window's clock, its events, its drawing) replays headless to the very state dump the window
// ended in; a block-puzzle game resumed from a saved game replays from that save; and a replay
// file the program cannot trust is refused with one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Replay.h"
#include "support/PrivateXServer.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program; returns its exit code, with what it printed in out.
int RunGame(const std::string& args, std::string& out, const std::string& env = "") {
    TempDir dir("stackrise-run");
    const fs::path log = dir.path() / "log.txt";
    const std::string cmd = env + " SDL_AUDIODRIVER=dummy " + STACKRISE_BINARY + " " + args + " >" + log.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    out = Slurp(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The newest replay in a data folder.
fs::path NewestReplay(const fs::path& dataDir) {
    fs::path newest;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dataDir / "replays", ec))
        if (newest.empty() || fs::last_write_time(e.path()) >= fs::last_write_time(newest)) newest = e.path();
    return newest;
}

// Plays the replay headless; expects it to end as recorded, in the state dump given.
void ExpectReplaysTo(const fs::path& replay, const std::string& dump, const std::string& what) {
    TempDir dir("stackrise-replayed");
    std::string out;
    ASSERT_EQ(RunGame("--headless --replay " + replay.string() + " --dump " + (dir.path() / "end.json").string(), out), 0)
        << what << ": " << out;
    EXPECT_NE(out.find(" matched"), std::string::npos) << out;
    EXPECT_TRUE(Slurp(dir.path() / "end.json") == dump) << what << ": the replay ends in another state";
}

}  // namespace

TEST(ReplayRun, AGamePlayedInAWindowReplaysHeadlessToTheSameState) {
    PrivateXServer x;
    if (!x.running()) GTEST_SKIP() << "Xvfb could not be started";
    for (const char* scene : {"Stackrise", "Numoria", "DrawBoard", "BallCourse"}) {
        TempDir data("stackrise-window");
        const fs::path live = data.path() / "live.json";
        std::string out;
        ASSERT_EQ(RunGame(std::string("--scene ") + scene + " --seed 4 --autoplay --stop-at-game-end --data-dir " +
                          data.path().string() + " --dump " + live.string(),
                      out, "DISPLAY=" + x.display() + " SDL_VIDEODRIVER=x11 LP_NUM_THREADS=1"),
                  0)
            << scene << ": " << out;
        const fs::path replay = NewestReplay(data.path());
        ASSERT_FALSE(replay.empty()) << scene << ": no replay kept";
        ExpectReplaysTo(replay, Slurp(live), scene);
    }
}

TEST(ReplayRun, AResumedBlockPuzzleGameReplaysFromItsSave) {
    TempDir data("stackrise-resume");
    std::string out;
    // The first run stops mid-game; the game is kept at the end of its last turn.
    ASSERT_EQ(RunGame("--headless --seed 9 --autoplay --frames 330 --data-dir " + data.path().string(), out), 0) << out;
    std::error_code ec;
    fs::remove_all(data.path() / "replays", ec);
    const fs::path live = data.path() / "live.json";
    ASSERT_EQ(RunGame("--headless --seed 11 --autoplay --stop-at-game-end --data-dir " + data.path().string() + " --dump " +
                      live.string(),
                  out),
              0)
        << out;
    const fs::path replay = NewestReplay(data.path());
    ASSERT_FALSE(replay.empty()) << "no replay kept";
    const eng::ReplayRead read = eng::LoadReplayFile(replay);
    ASSERT_TRUE(read.replay) << read.problem;
    EXPECT_FALSE(read.replay->records.empty()) << "the saved game it went on from is in the replay";
    ExpectReplaysTo(replay, Slurp(live), "resumed game");
}

TEST(ReplayRun, AFileThatIsNoGoodReplayIsRefusedInOneLine) {
    TempDir dir;
    const fs::path bad = dir.path() / "bad.replay";
    std::ofstream(bad, std::ios::binary) << "SRREPLAY\x01";
    std::string out;
    EXPECT_EQ(RunGame("--headless --replay " + bad.string(), out), 2);
    EXPECT_EQ(out, "stackrise: --replay: '" + bad.string() + "': it ends early, in the header\n");
    EXPECT_EQ(RunGame("--headless --replay " + (dir.path() / "none.replay").string(), out), 2);
    EXPECT_NE(out.find("none.replay'"), std::string::npos) << out;
    EXPECT_EQ(RunGame("--headless --replay " + bad.string() + " --autoplay", out), 2);
    EXPECT_NE(out.find("--replay plays the recorded input"), std::string::npos) << out;
}
