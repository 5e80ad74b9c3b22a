// Players that need no person: a game registers one per scene, and --autoplay, the soak runs
// and the benchmarks find it by the running scene's name. A player acts only through the
// engine's input queue, as a person would: before each frame it looks at the scene and queues
// that frame's touches.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Engine;
class Scene;

struct PlayerOptions {
    std::uint64_t seed = 1;
    // Which games it starts, in the words of the player's own modes; empty: its first mode.
    std::string mode;
    // Frames it looks at the result of a move before the next (0: at once); a person watching
    // a window wants a moment.
    int thinkFrames = 0;
};

class Player {
public:
    // Hooks the engine's scene loads for the player's life (after any hook already there,
    // which is put back when the player goes), so OnSceneLoaded hears of every new scene.
    explicit Player(Engine& engine);
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Before every frame: reads the scene as the last frame left it and queues this frame's input.
    virtual void BeforeFrame() = 0;
    virtual int gamesPlayed() const = 0;
    virtual int faults() const = 0;

    // One line per finished game ("game=3 mode=rising score=410 ..."), as it is finished.
    std::function<void(const std::string& line)> onGameEnd;
    // Each fault: the game stuck, a move the game refused, an object not where it is drawn.
    std::function<void(const std::string& what)> onFault;

protected:
    // A scene was loaded: the old one's objects are gone, and any gesture on them with them.
    virtual void OnSceneLoaded(Scene& scene) {}

private:
    Engine& hooked_;
    std::function<void(Scene&)> previousOnLoad_;
};

// What a game registers for a scene: the modes its player knows (the first is the default)
// and how to make one. Scenes of one game may share an entry, so one player goes on across them.
struct PlayerEntry {
    std::vector<std::string> modes;
    std::function<std::unique_ptr<Player>(Engine&, const PlayerOptions&)> make;
};

}  // namespace eng
