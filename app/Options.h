// The command line of the stackrise executable.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    std::string scene = "Stackrise";
    std::string dataDir;          // empty: the user's data directory
    std::optional<std::uint64_t> seed;
    bool headless = false;
    std::optional<long> frames;   // stop after this many frames
    // After this frame, say so on stdout and wait to be killed: a kill lands on a known frame.
    std::optional<long> holdAtFrame;
    std::string script;
    std::string dump;
    std::string screenshot;
    std::string assets;           // where the content files are; empty: the built-in path
    int width = 540, height = 960;
    bool verbose = false;
    // The scene's autoplayer plays instead of a person, in one of its modes (empty: its first).
    bool autoplay = false;
    std::string autoplayMode;
    std::optional<long> games;    // stop after this many autoplayed games
    // Stop once the first frame is shown and print how long it took and the memory in use.
    bool exitAfterFirstFrame = false;
    bool servicesOffline = false;  // the game-services sign-in fails, as with no connection
    // The online services' server (--services-server, else $STACKRISE_SERVER), checked; empty:
    // the services stay on this device.
    std::string servicesServer;
    // Exactly 1/30 s a frame in a window too, so a seed replays exactly (the browser's tests).
    bool fixedStep = false;
    // Stops at the end of the step in which the first game ended (the dump then shows the
    // state its replay ends in).
    bool stopAtGameEnd = false;
    // Plays this replay file instead of a game: to watch in a window, or headless to check.
    std::string replay;
};

// Parses argv. Returns the exit code to end with when the program should stop at once
// (--help prints usage and gives 0; a wrong option prints one message and gives 2).
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

}  // namespace app
