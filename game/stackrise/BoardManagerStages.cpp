// Stages, coins, the row power-up, the review request and the tutorial steps: the calls the
// cut and the game ends make into them, kept in one place.
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "game/prefs/PrefKeys.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"

// ---- coins and the stage bar ----

void BoardManager::MoveDrop(eng::Vec3 pos) {
    eng::SceneObject* coin = GetPooledCoinDrops();
    if (!coin) {
        CoinArrival(nullptr);
        return;
    }
    coin->transform.SetPosition(pos);
    coin->transform.SetRotation(eng::EulerDegrees(-90.0f, -180.0f, 0.0f));
    coin->SetActive(true);
    eng::Tween::Move(scene(), *coin, coinTarget, 0.5f, moveEase, [this, coin] { CoinArrival(coin); });
}

void BoardManager::CoinArrival(eng::SceneObject* coin) {
    eng::Slider* bar = sc ? sc->ProgressSlider : nullptr;
    if (bar) {
        bar->SetValue(bar->value() + 5);
        SetText(nxtLvlTxt, BarNumber(bar->value()) + "/" + BarNumber(bar->maxValue));
    }
    PlaySound(tickSound);
    if (glowing) return;
    BurstAt(coin ? coin->transform.position() : coinTarget);
    glowing = true;
    if (sliderBGImage) eng::Tween::Color(scene(), *sliderBGImage, sliderGlowColor, 0.4f);
    Invoke("GlowBack", 0.4, [this] { GlowBack(); });
}

void BoardManager::GlowBack() {
    if (sliderBGImage) eng::Tween::Color(scene(), *sliderBGImage, sliderBGColor, 0.4f);
    glowing = false;
    StageAdd();
    Invoke("GlowEnd", 0.4, [this] { GlowEnd(); });
}

void BoardManager::GlowEnd() { glowing = false; }

void BoardManager::StageAdd() {
    eng::Slider* bar = sc ? sc->ProgressSlider : nullptr;
    if (!bar || !(bar->value() > bar->maxValue - 3) || lvlCompleted) return;

    if (tetMode) {
        canDraw = false;
        lvlCompleted = true;
        Show(reviveButton, false);
        ShowOf(pwrButton, false);
        BurstAt(coinTarget);
        Invoke("GlowBack", 0.4, [this] { GlowBack(); });
        stage += 1;
        prefs().SetInt(PrefKeys::Stage, stage);
        SetText(endScoreTxt, "Stage " + std::to_string(stage) + " Completed");
        SetText(highSTxt, "Stage\n" + std::to_string(stage + 1));
        SetEndPanelSprite("PlayImg");
        if (Score > highScore) {
            prefs().SetInt(PrefKeys::HighScore, Score);
            highScore = Score;
            SetText(bestScoreTxt, "New Best!");
        }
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
        BurstAt(coinTarget);
        if (comboTxt) {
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

// ---- the row power-up ----

void BoardManager::RowPowerupAdd() {
    if (!pwrSliderImg) return;
    pwrSliderImg->fillAmount = std::min(1.0f, pwrSliderImg->fillAmount + 0.17f);
    if (pwrSliderImg->fillAmount >= 0.999f) {
        if (pwrButton) pwrButton->interactable = true;
        ShowOf(pwrImg, true);
    }
}

void BoardManager::RowPowerupActivate() {
    canDraw = false;
    rowPwrActivated = true;
    ReviveRequest();
}

void BoardManager::rowPowFinish() {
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
}

void BoardManager::PowAdd() {
    powAdded = true;
    blackCount += 2;
}

// ---- review ----

eng::Routine BoardManager::StartTheReview() {
    co_await eng::Wait(2.0);
    eng::Log::Info("review requested");
}

void BoardManager::ShowTheReview() { StartRoutine("StartTheReview", StartTheReview()); }

// ---- tutorial ----

namespace {
void ShowOffered(ShapeChecker* sc, std::size_t slot, bool on) {
    if (sc && slot < sc->CurrMinos.size() && sc->CurrMinos[slot]) sc->CurrMinos[slot]->gameObject().SetActive(on);
}
}  // namespace

void BoardManager::TutoN() {
    tutoing = true;
    handed = 1;
    Show(hand, false);
    Show(hand2, false);
    Show(hand3, false);
    Invoke("Tuto", 0.25, [this] { Tuto(); });
}

void BoardManager::Tuto() {
    switch (handed) {
        case 1:
            ShowOffered(sc, 0, false);
            ShowOffered(sc, 2, false);
            ShowOf(pwrButton, false);
            if (levelMode) return;
            handed = 2;
            ShowOf(tutoTxt, true);
            SetText(tutoTxt, "Draw these shapes below to erase");
            Show(hand0St, true);
            break;
        case 2:
            handed = 3;
            PlaySound(matchSound);
            ShowOffered(sc, 0, true);
            Show(hand0St, false);
            Invoke("Hand2", tetMode ? 0.8 : 0.5, [this] { Hand2(); });
            SetText(tutoTxt, tetMode ? "Don't let the blocks surpass the top" : "Try to clear rows to get combo");
            break;
        case 3:
            handed = 4;
            ShowOffered(sc, 1, true);
            Show(hand2, false);
            SetText(tutoTxt, tetMode ? "Fill the bar on top to complete stages"
                                     : "Clear rows and columns to spawn new blocks");
            if (hand3) {
                eng::Vec3 p = hand3->transform.position();
                hand3->transform.SetPosition(eng::Vec3(p.x, -1.63f, 3.28f));
            }
            Invoke("Hand3", tetMode ? 0.8 : 0.5, [this] { Hand3(); });
            break;
        case 4:
            tutoing = false;
            SetText(tutoTxt, "You are ready!");
            Show(hand3, false);
            ShowOf(pwrButton, true);
            Invoke("EndTuto", 2.5, [this] { EndTuto(); });
            tutoed = 1;
            for (int c = 0; c < width; ++c)
                for (int r = 0; r < kRows; ++r)
                    if (CubeMan* cube = CubeAt(c, r)) cube->WillPowerCheck();
            break;
        default:
            break;
    }
}

void BoardManager::Hand2() { Show(hand2, true); }
void BoardManager::Hand3() { Show(hand3, true); }

void BoardManager::EndTuto() {
    handed = 0;
    noMatchCounter = 0;
    SetText(tutoTxt, "");
    ShowOf(tutoTxt, false);
    Show(hand0, false);
    Show(hand0St, false);
    Show(hand, false);
    Show(hand2, false);
    Show(hand3, false);
    Show(nomTuto, false);
}

void BoardManager::PwrTuto() {
    if (pwrSliderImg) pwrSliderImg->fillAmount = 1;
    if (pwrButton) pwrButton->interactable = true;
}
