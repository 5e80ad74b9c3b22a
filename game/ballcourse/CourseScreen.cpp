#include "game/ballcourse/CourseScreen.h"

#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "game/ballcourse/BallLauncher.h"
#include "game/ballcourse/GameManager.h"

namespace ballcourse {

void CourseScreen::Update() {
    if (engine().input().BackPressed()) Home();

    if (launcher && launcher->nextFireTime != lastShot_) {
        // The first frame only learns the starting value: no shot was fired yet.
        if (lastShot_ >= 0 && shotSound) shotSound->Play();
        lastShot_ = launcher->nextFireTime;
    }
    if (launcher) {
        // A burst is a ball's hit or a gem: a new one showing is a knock to hear.
        int bursts = 0;
        for (const eng::SceneObject* b : launcher->pooledParticles().copies()) bursts += b->activeSelf() ? 1 : 0;
        if (bursts > bursts_ && hitSound) hitSound->Play();
        bursts_ = bursts;
    }
    if (gm && gm->diaCount != diamonds_) {
        if (diamonds_ >= 0 && gm->diaCount > diamonds_ && gemSound) gemSound->Play();
        diamonds_ = gm->diaCount;
    }
    Cue(GOPanel && GOPanel->activeSelf(), crashed_, crashSound);
    Cue(LvlEndPart && LvlEndPart->activeSelf(), finished_, finishSound);
}

void CourseScreen::Cue(bool now, bool& before, eng::SoundSource* sound) {
    if (now && !before && sound) sound->Play();
    before = before || now;
}

void CourseScreen::Home() {
    // One request is enough; a second press before the load would only repeat it.
    if (leaving_) return;
    leaving_ = engine().HasScene(homeScene);
    engine().LoadScene(homeScene);
}

}  // namespace ballcourse
