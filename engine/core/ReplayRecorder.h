// Makes every game the engine runs a replay, and plays one back.
//
// A replay starts at a scene load: the game's state there is only what outlives scenes (the
// stored values and saved games, the random streams, the clock and a finger still held), so
// that is what the recorder keeps, and the scene's builder rebuilds the rest on playback. It
// ends where the game reports its end (Engine::GameEnded); a game played again without a
// scene load replays from the same start, the earlier game included.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Replay.h"

namespace eng {

struct SavedRecordRead;

class ReplayRecorder {
public:
    using Finished = std::function<void(const Replay&)>;

    // Hooks itself into the engine and its store (engine.prefs, when set); unhooks when
    // destroyed. Scenes loaded before it are not recorded.
    ReplayRecorder(Engine& engine, std::string build, Finished finished);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // The game being recorded, as it stands (its end not yet set).
    const Replay& current() const { return current_; }
    // Steps since the game's scene was loaded.
    std::uint32_t step() const { return step_; }

private:
    void Begin(const std::string& scene);
    void Stamp(const std::vector<plat::InputEvent>& events);
    void Passed(int frames);
    void End(const GameEnd& end);
    void Touched(const std::string& slot, const SavedRecordRead* read);

    Engine& engine_;
    std::string build_;
    Finished finished_;
    Replay current_;
    bool recording_ = false;
    std::uint32_t step_ = 0;
    std::uint32_t gameStart_ = 0;  // where the game now on began: the end of the one before
    // Saved-game slots already read or written since the start: only a first read is kept.
    std::set<std::string> touched_;
};

// Plays a replay on a fresh engine: made with the replay's seed, its games registered, its
// store in memory and empty, and no scene loaded yet.
class ReplayPlayback {
public:
    ReplayPlayback(Engine& engine, Replay replay);
    ~ReplayPlayback();
    ReplayPlayback(const ReplayPlayback&) = delete;
    ReplayPlayback& operator=(const ReplayPlayback&) = delete;

    // Fills the store and loads the scene as the game started; false, with why, when this
    // build has no such scene.
    bool Start(std::string& error);
    // Runs the next step: its inputs (and a still stretch recorded there) go in, the engine
    // steps once.
    void Step();
    // Steps to the recorded end.
    void RunToEnd() {
        while (!done()) Step();
    }
    bool done() const { return step_ >= replay_.endStep; }
    std::uint32_t step() const { return step_; }
    const Replay& replay() const { return replay_; }

    // What the game reported at the last step, if it did.
    const std::optional<GameEnd>& ended() const { return ended_; }
    // Ran to its end and ended there as recorded: the same mode, score and result.
    bool Matches() const;
    // Why it does not, in a few words.
    std::string Mismatch() const;

private:
    void BeforeStep();

    Engine& engine_;
    Replay replay_;
    std::size_t next_ = 0;
    std::size_t nextStill_ = 0;
    std::uint32_t step_ = 0;
    bool restored_ = false;
    std::optional<GameEnd> ended_;
    std::optional<std::uint32_t> endedAt_;
};

}  // namespace eng
