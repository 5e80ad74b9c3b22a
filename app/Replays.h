// Every game a replay: each one is kept in the data folder as it ends (the newest 20 of each
// scene and mode), and `--replay FILE` plays one back, in a window to watch or headless to check.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/Options.h"
#include "engine/core/Replay.h"

namespace eng {
class Engine;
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

    // Called after each game is kept (the browser offers it as a download, the soak checks it).
    std::function<void(const eng::Replay&, const std::filesystem::path&)> kept;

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

// Plays a replay in the host's window (its own engine and store; the host's picture, sound and
// input) until the player leaves it; false when the window was closed meanwhile.
bool WatchInWindow(const eng::Replay& replay, Session& host, const std::filesystem::path& assets);

// `--replay FILE`: headless, prints how it ended and exits 0 only when the game ended as
// recorded; in a window, plays it to watch (pause, 1x/4x/16x, back to leave).
int RunReplay(const Options& options);

}  // namespace app
