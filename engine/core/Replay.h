// One game as data: how it started (build, scene and mode, canvas size, the random state, the
// stored values and saved games it could read) and every input with the step it landed on.
// Stepping a fresh engine from that start with those inputs ends in the same state, on every
// front end; that is what lets a player watch a game again, send it on, and a server prove its
// score. The byte form is described in docs/replays.md.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/InputEvent.h"

namespace eng {

struct ReplayInput {
    std::uint32_t step = 0;  // the engine frame the input was drained on
    plat::InputEvent event;
};

// Frames a still screen passed without running them (nothing moved, nothing was due): a
// replay passes them too, so it ends exactly where the game did.
struct ReplayStill {
    std::uint32_t step = 0;
    std::uint32_t frames = 0;
};

struct ReplayRecord {
    std::string slot;
    int version = 0;
    std::string data;
};

struct Replay {
    // Bumped whenever the byte form changes; a newer file is refused, an older one read.
    static constexpr std::uint16_t kFormatVersion = 1;
    // Bounds that keep a hostile file from costing more than a long session: four hours of
    // steps, and room for a busy finger on most of them.
    static constexpr std::uint32_t kMaxSteps = 4u * 30u * 60u * 60u;
    static constexpr std::size_t kMaxInputs = 2'000'000;
    static constexpr std::size_t kMaxBytes = 16u * 1024u * 1024u;
    // Front ends round touches to an eighth of a pixel before the game sees them: such a
    // position costs a byte or two in a replay, any other one is kept whole.
    static constexpr float kPositionScale = 8.0f;

    std::string build;  // the build that recorded it; another build may play it differently
    std::string scene;
    std::string mode;  // the game's own name for what was played ("rising", "classic", ...)
    int width = 0, height = 0;  // the window's size in pixels when the game started
    std::string language;       // the system's language then ("en", "tr", ...)
    std::uint64_t seed = 0;
    std::array<std::uint64_t, 4> random{};
    std::array<std::uint64_t, 4> cosmetic{};
    // The engine's clock when the game's scene was loaded, and the first finger then.
    double time = 0;
    std::int32_t frameCount = 0;
    float deltaTime = 0;
    double realSinceStart = 0;
    float pointerX = 0, pointerY = 0;
    bool pointerHeld = false;
    bool pointerOnControl = false;
    // The game services as the game found them: a game signed in already asks for no sign-in.
    bool servicesOffline = false;
    bool servicesSignedIn = false;
    // Every stored value at the start, sorted by key, and the saved games the game read.
    std::vector<std::pair<std::string, int>> values;
    std::vector<ReplayRecord> records;
    std::vector<ReplayInput> inputs;  // in step order
    std::vector<ReplayStill> stills;  // in step order
    // A game played again in the same scene starts where the one before it ended: the replay
    // runs from the scene load, and a player watching it starts at firstStep.
    std::uint32_t firstStep = 0;
    // How it ended: the step after the last one played, and what the game reported.
    std::uint32_t endStep = 0;
    std::int64_t score = 0;
    std::string result;
};

// Rounds a position onto the grid a replay keeps cheaply.
float ReplayPosition(float v);

std::string EncodeReplay(const Replay& replay);
// A payload in the file's header (magic, version, length, checksum): what EncodeReplay does last,
// for tools and tests that build a payload by hand.
std::string SealReplay(std::string_view payload);

// A replay, or what is wrong with the bytes in a few words ("not a replay file", "damaged:
// the checksum does not match", "made by a newer version (format 3)", "the inputs end early").
struct ReplayRead {
    std::optional<Replay> replay;
    std::string problem;
};
ReplayRead DecodeReplay(std::string_view bytes);

// Reads and checks a file; problem then reads "FILE: what is wrong", one line.
ReplayRead LoadReplayFile(const std::filesystem::path& path);
// Writes through a temporary file renamed into place, so a crash leaves the old file or the new
// one; false with error set ("FILE: why") when it could not.
bool SaveReplayFile(const std::filesystem::path& path, const Replay& replay, std::string& error);
// The same for a replay already encoded.
bool SaveReplayBytes(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace eng
