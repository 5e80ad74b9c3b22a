/*
 * Runs one attempt at the course: it turns swipes into cylinder throws, drives the progress bar,
 * counts diamonds and handles finish, failure, skip and retry. What the next attempt needs travels
 * through the stored keys: finish, skip, retry and the way back to the menu write the restart
 * kind, and the first two also the next level, before the scene is loaded again.
 */
#include "game/ballcourse/GameManager.h"

#include <cmath>
#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/BallLauncher.h"
#include "game/ballcourse/FollowPlayer.h"
#include "game/ballcourse/BallCourseKeys.h"

namespace ballcourse {

void GameManager::Start() {
    if (cam && cam->aspect <= kTallScreenAspect) {
        cam->fieldOfView = kTallScreenFieldOfView;
        if (ProgressSlider)
            if (auto* rt = ProgressSlider->gameObject().GetComponent<eng::RectTransform>())
                rt->anchoredPosition = kTallScreenBarAt;
    }
    diaCount = prefs().GetInt(PrefKeys::DiaCount);
    ShowDiamonds();
    InstantiateCm();
}

void GameManager::InstantiateCm() { cylinder.InstantiateCm(scene()); }

void GameManager::Update() {
    const eng::Input& in = engine().input();
    // A tap on a panel control is not a throw.
    if (in.PointerBeganOnControl()) return;
    const eng::Vec2 at = in.PointerPosition();
    if (in.PointerWentDown()) {
        // Screen y becomes ground z, so a swipe maps to a direction in the road's plane.
        startpos = {at.x, 0, at.y};
        return;
    }
    if (!in.PointerWentUp()) return;
    endpos = {at.x, 0, at.y};
    // Start minus end points against the drag: from (100, 300) to (100, 100) gives (0, 0, 200), a
    // throw towards +z.
    const eng::Vec3 d = startpos - endpos;
    const float length = glm::length(d);
    // A tap has length 0; dividing by it would put NaN into the force.
    const eng::Vec3 direction = length > 0.00001f ? d / length : eng::Vec3(0.0f);
    eng::Log::Info("shot");
    if (cylinder.cm) cylinder.cm->LaunchBall(direction);
    cylinder.ReplaceLater(*this);
}

void GameManager::StartGame() {
    if (StartPanel) StartPanel->SetActive(false);
    if (ProgressSlider) ProgressSlider->gameObject().SetActive(true);
    if (!Bl) return;
    // Not started by a touch: the player may not be ready, so the run waits for the count.
    if (Bl->started)
        Bl->Starting();
    else
        Bl->CountIn();
}

void GameManager::ResetSlider() {
    if (!LvlEnd || !Bl || !Bl->PTp) {
        eng::Log::Warning("course: the progress bar has no finish or no launcher to measure");
        return;
    }
    LvlEndDist = std::fabs(LvlEnd->position().z - Bl->PTp->position().z);
    if (ProgressSlider) {
        ProgressSlider->SetMaxValue(LvlEndDist);
        ProgressSlider->SetValue(0);
    }
    // One copy is enough: a second would compute the same value.
    StopRoutine("UpdateSlider");
    StartRoutine("UpdateSlider", UpdateSlider());
}

eng::Routine GameManager::UpdateSlider() {
    for (;;) {
        if (LvlEnd && Bl && Bl->PTp) {
            CurrentDist = LvlEnd->position().z - Bl->PTp->position().z;
            // Shows the distance covered: 155 at the reset and 100 still to go give 55.
            if (ProgressSlider) ProgressSlider->SetValue(LvlEndDist - CurrentDist);
        }
        co_await eng::NextFrame();
    }
}

void GameManager::GameFinishCheck() {
    // A second finish contact in the same attempt must not move two levels on.
    if (finished_) return;
    finished_ = true;
    eng::Prefs& p = prefs();
    p.SetInt(PrefKeys::Restart, kRestartNext);
    // An easy course that was finished must not by itself make the next one easy; after a failure
    // ez stays 1, so that a rebuild reads four chunks.
    if (p.GetInt(PrefKeys::ez) == 1) p.SetInt(PrefKeys::ez, 0);
    currLevel += 1;
    // Stored before the panel appears, so a reload during the delay already goes to the next
    // level.
    p.SetInt(PrefKeys::LastLevel, currLevel);
    if (LvlEndPart) {
        const float camZ = cam ? cam->transform().position().z : 0;
        LvlEndPart->transform.SetPosition({0, 0, camZ + kFinishPartAhead});
        LvlEndPart->SetActive(true);
    }
    Invoke("FinishPanelA", kFinishPanelDelay, [this] { FinishPanelA(); });
    engine().GameEnded({"course", diaCount, "finish"});
}

void GameManager::FinishPanelA() {
    if (!FinishPanel) return;
    FinishPanel->SetActive(true);
    StartRoutine("FinishPFade", PanelFade(FinishPanel));
}

void GameManager::GameOverCheck() {
    engine().GameEnded({"course", diaCount, "fail"});
    if (!GOPanel) return;
    GOPanel->SetActive(true);
    StartRoutine("GOPFade", PanelFade(GOPanel));
}

eng::Routine GameManager::PanelFade(eng::SceneObject* panel) {
    auto* group = panel->GetComponent<eng::FadePanel>();
    if (!group) co_return;
    // The step is capped at 1, so the loop ends with alpha at exactly 1; a panel already there is
    // left as it is.
    while (group->alpha < 1) {
        group->alpha = std::fmin(1.0f, group->alpha + DeltaTime() * kPanelFadeRate);
        co_await eng::Wait(0.01);
    }
}

void GameManager::DiaCollect() {
    diaCount += 1;
    // Saved at once, as Start reads the count back after a reload.
    prefs().SetInt(PrefKeys::DiaCount, diaCount);
    ShowDiamonds();
    if (diaAnim && !diaAnim->clips.empty()) diaAnim->Play(diaAnim->clips.front().name);
}

void GameManager::ShowDiamonds() {
    if (diaCountTxt) diaCountTxt->text = std::to_string(diaCount);
}

void GameManager::SkipLvl() {
    // A refusal returns before any key is written, so the level and the count stay.
    if (diaCount < kSkipCost) {
        if (SkipShortTxt) {
            // What is owned shows beside the diamond at the top.
            SkipShortTxt->text = "not enough diamonds: " + std::to_string(kSkipCost) + " needed";
            SkipShortTxt->gameObject().SetActive(true);
        }
        if (cam)
            if (auto* follow = cam->gameObject().GetComponent<FollowPlayer>()) follow->DoShake();
        return;
    }
    eng::Prefs& p = prefs();
    diaCount -= kSkipCost;
    p.SetInt(PrefKeys::DiaCount, diaCount);
    ShowDiamonds();
    // Unlike after a finish, ez is left as stored.
    p.SetInt(PrefKeys::Restart, kRestartNext);
    currLevel += 1;
    p.SetInt(PrefKeys::LastLevel, currLevel);
    ReloadNext();
}

void GameManager::ReloadNext() { ReloadScene(); }

void GameManager::BackM() {
    // The level stays, so PlanStart can rebuild the same course, but play does not start at once
    // as it does for a retry.
    prefs().SetInt(PrefKeys::Restart, kRestartBuilt);
    ReloadScene();
}

void GameManager::Reload() {
    prefs().SetInt(PrefKeys::Restart, kRestartRetry);
    ReloadScene();
}

// Callers write their keys first, because the restarted scene is planned from them.
void GameManager::ReloadScene() { engine().LoadScene(engine().activeSceneName()); }

}  // namespace ballcourse
