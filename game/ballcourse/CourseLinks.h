// What the launcher needs of the course's camera, flow controller and its own looping
// emitter. FollowPlayer and GameManager take these on; tests hand in small fakes.
#pragma once

namespace eng {
class Transform;
}

namespace ballcourse {

// Tags the course's objects carry.
inline constexpr const char* kFinishTag = "Finish";
inline constexpr const char* kDiamondTag = "Dia";
inline constexpr const char* kTargetTag = "Target";
inline constexpr const char* kBlackTag = "BlackTarg";
inline constexpr const char* kBlueTag = "BlueTarg";
inline constexpr const char* kBallTag = "Ball";
inline constexpr const char* kPlayerTag = "Player";
// A ball a counting target has taken: nothing compares it, so it can never finish a level.
inline constexpr const char* kCountedTag = "Counted";

class LauncherCamera {
public:
    virtual ~LauncherCamera() = default;
    virtual void DoShake() = 0;
    bool moveCam = false;               // following the launcher
    eng::Transform* camTp = nullptr;    // the camera's own transform, for its world z
};

class LauncherFlow {
public:
    virtual ~LauncherFlow() = default;
    virtual void StartGame() = 0;
    virtual void GameFinishCheck() = 0;
    virtual void GameOverCheck() = 0;
    virtual void DiaCollect() = 0;
};

// The trail behind the launcher: a looping emitter (the engine's effects are one-shot bursts).
class LoopingEmitter {
public:
    virtual ~LoopingEmitter() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void SetLifetime(float seconds) = 0;
};

}  // namespace ballcourse
