// The launcher the player steers down the course: it runs forward on its own, follows the
// finger, fires pooled balls while the finger is down, and ends the level on the finish, a
// target or a black wall. The course scene builds and wires it.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/ObjectTemplate.h"
#include "game/ballcourse/CourseLinks.h"

namespace eng {
class Rigidbody;
class Text;
}  // namespace eng

namespace ballcourse {

inline constexpr int kCountInSteps = 3;
inline constexpr double kCountInSeconds = 1.5;

class BallLauncher : public eng::Component {
public:
    // Set by the scene.
    LauncherCamera* cam = nullptr;
    LauncherFlow* gm = nullptr;
    eng::Transform* PTp = nullptr;
    eng::Transform* LaunchPos = nullptr;
    float speed = 0;
    float launchForce = 0;
    float FireRate = 0;
    eng::ObjectTemplate Ball;       // a rigid body carrying a BallScript
    eng::ObjectTemplate BallPart;   // the burst at a hit or a diamond
    eng::SceneObject* PlayerPart = nullptr;
    eng::SceneObject* TutoPanel = nullptr;
    eng::Text* CountTxt = nullptr;  // the count-in's number, hidden but while counting
    int pooledAmount = 0;
    bool willGrow = false;
    bool canFire = false;
    bool canMove = false;

    bool started = false;
    double nextFireTime = 0;
    LoopingEmitter* part = nullptr;
    eng::Rigidbody* BallThrow = nullptr;
    eng::Vec2 lastMousePos{0.0f};
    float mouseRatioX = 0, mouseRatioY = 0;
    float ScreenX = 0, ScreenY = 0;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::SceneObject& other) override;

    // A free ball (switched off, not removed) or null when the pool is full and may not grow.
    eng::Rigidbody* GetPooledObject();
    eng::SceneObject* GetPooledParticle();
    const eng::ObjectPool& pooledObjects() const { return balls_; }
    const eng::ObjectPool& pooledParticles() const { return bursts_; }

    // GameManager's StartGame().
    void Starting();
    // Play that starts without a touch (a retry): the hint and a count of kCountInSteps stay
    // up for kCountInSeconds, then Starting(). Touches before then neither start nor steer.
    void CountIn();
    bool countingIn() const { return countingIn_; }
    // Scene controls may bind these.
    void GameOvr();
    void DiaCollected();

private:
    void Steer();
    void Fire();
    void Crash();
    eng::Routine CountDown();

    eng::ObjectPool balls_;
    eng::ObjectPool bursts_;
    bool countingIn_ = false;
};

}  // namespace ballcourse
