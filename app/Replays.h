// Every game a replay: each one is kept in the data folder as it ends (the newest 20 of each
// scene and mode), and `--replay FILE` plays one back, in a window to watch or headless to check.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/core/Replay.h"

namespace eng {
class Engine;
class Renderer;
class ReplayPlayback;
class Scene;
}  // namespace eng

namespace plat {
class Platform;
}

namespace app {

// The build a replay was made by: the source it was built from, the same for the desktop and
// the browser build of one commit.
const std::string& ReplayBuildId();

class ReplayShelf {
public:
    static constexpr int kKeptPerMode = 20;

    // Files under dataDir/replays; with no folder only the last game is kept, in memory.
    explicit ReplayShelf(std::filesystem::path dataDir);

    // Keeps a finished game: written to "<scene>-<mode>-<number>.replay", the oldest of its scene
    // and mode dropped past kKeptPerMode. A file that cannot be written costs one warning; the
    // game is still the last one in memory.
    void Keep(const eng::Replay& replay);
    const std::optional<eng::Replay>& last() const { return last_; }
    // The file the last game went to; empty when it is kept in memory only.
    const std::filesystem::path& lastPath() const { return lastPath_; }
    std::filesystem::path folder() const { return folder_; }
    // The replay files kept, by scene and mode, each mode's oldest first.
    std::vector<std::filesystem::path> Files() const;

    // Called after each game is kept, with its file's bytes (encoded once, for the file, the
    // online services and the browser's download).
    std::function<void(const eng::Replay&, const std::filesystem::path&, const std::string& bytes)> kept;

private:
    std::filesystem::path folder_;
    std::optional<eng::Replay> last_;
    std::filesystem::path lastPath_;
    bool warned_ = false;
};

// A replay played headless in an engine of its own, with its own store in memory.
struct ReplayCheck {
    bool matched = false;
    std::string mismatch;  // why not, when not
    std::string dump;      // the state at the end (DumpState)
    long steps = 0;
};
ReplayCheck CheckReplay(const eng::Replay& replay, const std::filesystem::path& assets);

struct Session;

// A replay watched in a window, one frame at a time, so a host that owns its loop (the
// browser's animation frames) can run it as well as the desktop's blocking one. The bar along
// the bottom pauses, picks 1x/4x/16x and leaves; the back key leaves too.
class ReplayViewer {
public:
    enum class State { Watching, Left, Closed };

    // The playback is started already; the games before its first step run at once, unseen.
    ReplayViewer(plat::Platform& platform, eng::Renderer* renderer, eng::Engine& engine, eng::ReplayPlayback& playback);
    ~ReplayViewer();
    ReplayViewer(const ReplayViewer&) = delete;
    ReplayViewer& operator=(const ReplayViewer&) = delete;

    // Polls the window, steps 0, 1, 4 or 16 steps and draws. Lockstep (the desktop, which
    // sleeps out each 1/30 s itself) runs one speed's worth a frame; otherwise the real clock
    // says how many 1/30 s have passed (none on most frames of a fast display).
    State Frame();
    // The back key from outside the window's own events (the page's history).
    void Leave() { leave_ = true; }
    bool lockstep = true;
    static constexpr int kMaxStepsLate = 4;
    eng::Engine& engine() { return engine_; }

private:
    struct Bar;
    plat::Platform& platform_;
    eng::Renderer* renderer_;
    eng::Engine& engine_;
    eng::ReplayPlayback& playback_;
    std::unique_ptr<Bar> bar_;
    std::function<void(eng::Scene&)> previousLoaded_;
    std::function<void(eng::Scene&)> render_;
    int speed_ = 1;
    bool paused_ = false;
    bool leave_ = false;
    double last_ = -1;
    double owed_ = 0;
};

// A replay in an engine of its own (its own store in memory, never the player's), watched in
// the host's window with the host's picture, sound and input.
class WatchedReplay {
public:
    // Null, with why, when the replay cannot start (a scene this build lacks).
    static std::unique_ptr<WatchedReplay> Open(const eng::Replay& replay, Session& host,
                                               const std::filesystem::path& assets, std::string& error);
    ~WatchedReplay();
    ReplayViewer& viewer();
    const eng::ReplayPlayback& playback() const;

private:
    struct Parts;
    WatchedReplay(std::unique_ptr<Parts> parts, Session& host);
    std::unique_ptr<Parts> parts_;
    Session& host_;
};

// Plays a replay in the host's window (its own engine and store; the host's picture, sound and
// input) until the player leaves it; false when the window was closed meanwhile.
bool WatchInWindow(const eng::Replay& replay, Session& host, const std::filesystem::path& assets);

// `--replay FILE`: headless, prints how it ended and exits 0 only when the game ended as
// recorded; in a window, plays it to watch (pause, 1x/4x/16x, back to leave).
int RunReplay(const Options& options);

}  // namespace app
