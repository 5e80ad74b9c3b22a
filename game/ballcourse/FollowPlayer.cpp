/*
 * Moves the camera along z behind the player while moveCam is set, and shakes it with random
 * offsets that shrink to nothing over some frames.
 */
#include "game/ballcourse/FollowPlayer.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace ballcourse {

namespace {

eng::Vec3 InsideUnitSphere(eng::Random& r) {
    for (;;) {
        const eng::Vec3 p(r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f));
        // Points outside the sphere are drawn again, which keeps the spread even.
        if (glm::dot(p, p) <= 1) return p;
    }
}

}  // namespace

void FollowPlayer::Start() {
    // The course's per-frame motions are tuned to 30 frames a second.
    engine().targetFrameRate = 30;
    camTp = &transform();
}

void FollowPlayer::Update() {
    if (!moveCam || !player || !camTp) return;
    camTp->SetPosition({0, kCameraHeight, player->position().z - kCameraBehind});
}

void FollowPlayer::DoShake() { StartRoutine("ProcessShake", ProcessShake()); }

eng::Routine FollowPlayer::ProcessShake() {
    // A second shake would save a displaced position as the one to restore.
    if (isShakeRunning) co_return;
    eng::Transform& t = transform();
    OriginalPos = t.position();
    OriginalRot = t.rotation();
    isShakeRunning = true;
    float a = shakeIntensity;
    // From 0.15 in steps of 0.02 this runs 8 frames, about 0.27 s at 30 frames a second.
    while (a > 0) {
        t.SetPosition(OriginalPos + InsideUnitSphere(cosmeticRandom()) * a);
        a -= shakeDecay;
        co_await eng::NextFrame();
    }
    t.SetPosition(OriginalPos);
    t.SetRotation(OriginalRot);
    isShakeRunning = false;
}

}  // namespace ballcourse
