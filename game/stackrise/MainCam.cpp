/*
 * Sets the camera's background for day or night and jolts its transform for a few frames. DoShake
 * and DoSlientShake store a capped multiplier and start ProcessShake, which offsets the transform
 * from a remembered pose and puts that pose back at the end.
 */
#include "game/stackrise/MainCam.h"

#include <algorithm>

#include "engine/audio/SoundSource.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

void MainCam::Start() {
    if (!cam) cam = gameObject().GetComponent<eng::Camera>();
    tra = cam ? &cam->transform() : &transform();
}

// Covers a shake asked for before Start has run; without a camera the component's own transform
// shakes.
eng::Transform* MainCam::Tra() {
    if (!tra) tra = cam ? &cam->transform() : &transform();
    return tra;
}

void MainCam::dayColor() {
    if (cam) cam->backgroundColor = kDayColor;
}

void MainCam::nightColor() {
    if (cam) cam->backgroundColor = kNightColor;
}

void MainCam::DoSlientShake(int mp) {
    shakeMultiplayer = std::min(mp, 4);
    StartRoutine("ProcessShake", ProcessShake());
}

void MainCam::DoShake(int multiplier) {
    shakeMultiplayer = std::min(multiplier, 5);
    StartRoutine("ProcessShake", ProcessShake());
    if (ShakeSound) ShakeSound->Play();
}

eng::Routine MainCam::ProcessShake() {
    // A second run would take the displaced pose for the original and leave the camera there.
    if (isShakeRunning) co_return;
    eng::Transform* t = Tra();
    OriginalPos = t->localPosition;
    OriginalRot = t->localRotation;
    isShakeRunning = true;
    // Time advances by a fixed 0.1 a frame, so a shake is about four frames long.
    double now = TimeNow();
    const double stop = now + 0.4;
    // Fixed for the whole shake: multiplier 3 gives 0.15, then 0.14, 0.13 and so on each frame.
    float strength = shakeIntensity * static_cast<float>(shakeMultiplayer);
    eng::Random& rng = cosmeticRandom();
    while (now < stop) {
        if (shakePosition) {
            eng::Vec3 p;
            // Redraws until the point lies inside the unit sphere, so no direction is favoured as
            // a cube's corners would be.
            do {
                p = eng::Vec3(rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f));
            } while (p.x * p.x + p.y * p.y + p.z * p.z > 1.0f);
            t->localPosition = OriginalPos + p * strength;
        }
        if (shakeRotation) {
            const float k = 0.2f;
            const eng::Quat q(OriginalRot.w + rng.Range(-strength, strength) * k,
                              OriginalRot.x + rng.Range(-strength, strength) * k,
                              OriginalRot.y + rng.Range(-strength, strength) * k,
                              OriginalRot.z + rng.Range(-strength, strength) * k);
            // Our transforms take unit rotations; a raw sum would also scale the view.
            t->localRotation = glm::normalize(q);
        }
        strength -= shakeDecay;
        now += 0.1;
        co_await eng::EndOfFrame();
    }
    t->localPosition = OriginalPos;
    t->localRotation = OriginalRot;
    isShakeRunning = false;
}
