// Stages, coins and the row power-up: every cut cube sends a coin to the stage bar, a full bar
// completes the stage, and completed cuts charge the power-up that blasts a chosen row. The
// review request that the fifth stage starts lives here too.
#include <algorithm>
#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/services/GameServices.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/common/SceneOps.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/ShapeChecker.h"

using namespace sceneops;

namespace {
constexpr float kCoinStep = 5;
constexpr float kCoinFlightSeconds = 0.5f;
constexpr double kGlowSeconds = 0.4;
constexpr float kChargeStep = 0.17f;
constexpr float kChargeReady = 0.999f;
}  // namespace

// ---- coins and the stage bar ----

eng::Vec3 BoardManager::StageBarPoint() {
    // The bar is a screen control; the coins fly to the world point under it, at the height of
    // coinTarget, so they meet it whatever the layout made of the screen.
    eng::Component* bar = sliderBGImage ? static_cast<eng::Component*>(sliderBGImage)
                                        : (sc ? static_cast<eng::Component*>(sc->ProgressSlider) : nullptr);
    auto* rt = bar ? bar->gameObject().GetComponent<eng::RectTransform>() : nullptr;
    eng::Camera* cam = eng::Camera::Main(scene());
    if (!rt || !cam || rt->screenRect.w <= 0 || rt->screenRect.h <= 0) return coinTarget;
    const eng::Input& input = engine().input();
    const eng::Vec2 screen(static_cast<float>(input.screenWidth), static_cast<float>(input.screenHeight));
    const eng::Ray ray = cam->ScreenPointToRay(rt->screenRect.Center(), screen);
    if (std::abs(ray.direction.y) < 1e-4f) return coinTarget;
    const float t = (coinTarget.y - ray.origin.y) / ray.direction.y;
    return t > 0 ? ray.origin + ray.direction * t : coinTarget;
}

void BoardManager::MoveDrop(eng::Vec3 pos) {
    eng::SceneObject* coin = GetPooledCoinDrops();
    if (!coin) {
        // A scene without a coin template still fills its bar.
        CoinArrival(nullptr);
        return;
    }
    coin->transform.SetPosition(pos);
    coin->transform.SetRotation(eng::EulerDegrees(-90.0f, -180.0f, 0.0f));
    coin->SetActive(true);
    flyingCoins_.push_back(coin);
    eng::Tween::Move(scene(), *coin, StageBarPoint(), kCoinFlightSeconds, moveEase,
                     [this, coin] { CoinArrival(coin); });
}

void BoardManager::CoinArrival(eng::SceneObject* coin) {
    if (auto it = std::find(flyingCoins_.begin(), flyingCoins_.end(), coin); it != flyingCoins_.end())
        flyingCoins_.erase(it);
    // In the levels mode the bar is the level's progress, counted by the cut itself.
    eng::Slider* bar = sc && !levelMode ? sc->ProgressSlider : nullptr;
    if (bar) {
        // The bar clamps: a coin past a full bar is lost.
        bar->SetValue(bar->value() + kCoinStep);
        SetText(nxtLvlTxt, BarNumber(bar->value()) + "/" + BarNumber(bar->maxValue));
    }
    PlaySound(tickSound);
    if (glowing) return;
    BurstAt(coin ? coin->transform.position() : StageBarPoint());
    glowing = true;
    if (sliderBGImage) eng::Tween::Color(scene(), *sliderBGImage, sliderGlowColor, static_cast<float>(kGlowSeconds));
    Invoke("GlowBack", kGlowSeconds, [this] { GlowBack(); });
}

void BoardManager::GlowBack() {
    if (sliderBGImage) eng::Tween::Color(scene(), *sliderBGImage, sliderBGColor, static_cast<float>(kGlowSeconds));
    glowing = false;
    StageAdd();
    Invoke("GlowEnd", kGlowSeconds, [this] { GlowEnd(); });
}

void BoardManager::GlowEnd() { glowing = false; }

void BoardManager::StageAdd() {
    eng::Slider* bar = sc ? sc->ProgressSlider : nullptr;
    // With steps of 5 and maxima in tens this means a full bar. A level has no stages: its
    // cut completes it. A lost game completes nothing: its end screen is up already, and a
    // second one would come up over the next game.
    if (!bar || !(bar->value() > bar->maxValue - 3) || lvlCompleted || levelMode || gameOver) return;

    if (tetMode) {
        canDraw = false;
        lvlCompleted = true;
        Show(reviveButton, false);
        ShowOf(pwrButton, false);
        BurstAt(StageBarPoint());
        // A second glow; its stage check finds the stage already complete.
        Invoke("GlowBack", kGlowSeconds, [this] { GlowBack(); });
        stage += 1;
        prefs().RaiseInt(PrefKeys::Stage, stage);
        // The stage ends this game; the next one starts a stage further.
        DiscardSave(PlayedMode());
        SetText(endScoreTxt, "Stage " + std::to_string(stage) + " Completed");
        SetText(highSTxt, "Stage\n" + std::to_string(stage + 1));
        SetEndPanelSprite("PlayImg");
        StageBest();
        Show(restButton, true);
        if (sc) sc->LvlComp();
        DePwr();
    } else {
        bar->SetValue(0);
        SetBarMax(bar->maxValue + 10);
        stage += 1;
        SetText(curLvlTxt, "Stage " + std::to_string(stage + 1));
        SetText(nxtLvlTxt, "0/" + BarNumber(bar->maxValue));
        if (sc) PlaySound(sc->LvlCompletedSound);
        BurstAt(StageBarPoint());
        if (comboTxt) {
            // Off and on again, so the caption's own animation plays from the start.
            eng::SceneObject& caption = comboTxt->gameObject();
            caption.SetActive(false);
            comboTxt->text = "Stage " + std::to_string(stage) + " Completed";
            eng::SceneObject* holder = caption.parent() ? caption.parent() : &caption;
            holder->transform.SetPosition(eng::Vec3(2.5f, 0.0f, 4.5f));
            caption.SetActive(true);
        }
    }
    if (stage == 5) StartRoutine("StartTheReview", StartTheReview());
}

void BoardManager::StageBest() {
    if (!tetMode || levelMode || Score <= highScore) return;
    prefs().RaiseInt(PrefKeys::HighScore, Score);
    highScore = Score;
    SetText(bestScoreTxt, "New Best!");
}

// ---- the row power-up ----

void BoardManager::RowPowerupAdd() {
    if (!pwrSliderImg) return;
    pwrSliderImg->fillAmount = std::min(1.0f, pwrSliderImg->fillAmount + kChargeStep);
    if (pwrSliderImg->fillAmount < kChargeReady) return;
    const bool wasReady = pwrButton && pwrButton->interactable;
    if (pwrButton) pwrButton->interactable = true;
    ShowOf(pwrImg, true);
    if (!wasReady) ReplayAnim(pwrButtonAnim);
}

void BoardManager::RowPowerupActivate() {
    // Only between turns: armed while a cut chain runs, the chain's end would disarm it again
    // (and in the rising mode skip the rise) with the charge already spent.
    if (!canDraw || gameOver || rowPwrActivated) return;
    canDraw = false;
    rowPwrActivated = true;
    ReviveRequest();
    rowPwr = true;  // waits for the cube that picks the row
}

void BoardManager::rowPowFinish() {
    rowPwr = false;
    if (!tetMode) rowPwrActivated = false;
    PlaySound(matchSound);
    Show(arrows, false);
    if (gravityPowered && sc) PlaySound(sc->LvlCompSound);
    StartRoutine("DecreaseFullRow", DecreaseFullRow());
}

void BoardManager::DePwr() {
    if (pwrButton) pwrButton->interactable = false;
    ShowOf(pwrImg, false);
    if (pwrSliderImg) pwrSliderImg->fillAmount = 0;
    if (pwrButtonAnim && pwrButtonAnim->IsPlaying()) {
        pwrButtonAnim->Stop();
        if (!pwrButtonAnim->clips.empty()) pwrButtonAnim->Sample(pwrButtonAnim->clips.front().name, 0);
    }
}

void BoardManager::PowAdd() {
    powAdded = true;
    blackCount += 2;
}

// ---- review ----

eng::Routine BoardManager::StartTheReview() {
    co_await eng::Wait(2.0);
    eng::GameServices* services = engine().services;
    if (!services) co_return;
    _reviewManager = &services->CreateReviewManager();
    auto request = _reviewManager->RequestReviewFlow();
    while (!request->isDone()) co_await eng::NextFrame();
    // A failed request shows the player nothing.
    if (request->failed()) co_return;
    auto launch = _reviewManager->LaunchReviewFlow(request->result());
    while (!launch->isDone()) co_await eng::NextFrame();
}

void BoardManager::ShowTheReview() { StartRoutine("StartTheReview", StartTheReview()); }
