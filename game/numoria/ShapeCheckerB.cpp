#include "game/numoria/ShapeCheckerB.h"

#include <algorithm>

#include "engine/audio/Mixer.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/PrefKeys.h"
#include "game/numoria/BoardManagerB.h"
#include "game/numoria/NumoriaLinks.h"
#include "game/numoria/NumoriaRules.h"

namespace R = NumoriaRules;

namespace {

bool Shown(const eng::Component* c) { return c && c->gameObject().activeSelf(); }
bool Shown(const eng::SceneObject* o) { return o && o->activeSelf(); }

void SetShown(eng::Component* c, bool on) {
    if (c) c->gameObject().SetActive(on);
}
void SetShown(eng::SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}

void Place(eng::SceneObject* o, eng::Vec2 pos, float scale = -1) {
    auto* rt = o ? o->GetComponent<eng::RectTransform>() : nullptr;
    if (!rt) return;
    rt->anchoredPosition = pos;
    if (scale > 0) rt->scale = eng::Vec2(scale);
}

}  // namespace

constexpr const char* kBlockPuzzleScene = "Stackrise";

// ---- scene start, the back key, the layout ----

void ShapeCheckerB::Start() {
    Resize();
    ssfx = prefs().GetInt(PrefKeys::sfx);
    if (master) master->SetFloat("sfxs", static_cast<float>(ssfx));
    SfxPicture();
    if (prefs().GetInt(PrefKeys::Zorvu) > 0) SetShown(ZorvuAchB, false);
    if (cam && cam->aspect <= R::kTallAspect) cam->orthographicSize = R::kTallSize;
}

void ShapeCheckerB::Update() {
    if (!engine().input().BackPressed()) return;
    if (!Shown(homeUI)) {
        SetShown(EndUI, false);
        ReloadZorvu();
    } else if (Shown(OptionsPanel)) {
        if (Shown(CreditsPanel)) SetShown(CreditsPanel, false);
        else SetShown(OptionsPanel, false);
    }
}

void ShapeCheckerB::Resize() {
    if (!cam) return;
    aspRatio = cam->aspect;
    eng::Log::Info("aspect " + std::to_string(aspRatio));
    const R::Layout l = R::LayoutFor(aspRatio);
    cam->orthographicSize = l.orthographicSize;
    cam->transform().localPosition = l.cameraPosition;
    if (bm && bm->numberGoalTxt) Place(&bm->numberGoalTxt->gameObject(), l.goalTextPosition);
    Place(bButton, l.cornerButtonPosition);
    if (bm && bm->timeImg) Place(bm->timeImg->gameObject().parent(), l.timerPosition, l.timerScale);
    StopRoutine("CheckAspectRatio");
    StartRoutine("CheckAspectRatio", CheckAspectRatio());
}

eng::Routine ShapeCheckerB::CheckAspectRatio() {
    for (;;) {
        co_await eng::Wait(1);
        if (cam && cam->aspect != aspRatio) {
            // The new pass starts a watch of its own.
            Resize();
            co_return;
        }
    }
}

// ---- the opening and the end panel ----

void ShapeCheckerB::Starter() {
    if (goin) return;
    SetShown(lvlCompParts, false);
    StopAllRoutines();
    if (SliImg) SliImg->color = bgColors[0];
    if (bm) bm->canDraw = true;
    StartRoutine("StartUI", StartUI());
}

eng::Routine ShapeCheckerB::StartUI() {
    goin = true;
    co_await eng::Wait(0.1);
    StartRoutine("CheckAspectRatio", CheckAspectRatio());
    if (mathPanelB) {
        while (mathPanelB->alpha > 0) {
            mathPanelB->alpha -= 4 * DeltaTime();
            co_await eng::NextFrame();
        }
        mathPanelB->alpha = 0;
        SetShown(mathPanelB, false);
    }
    goin = false;
}

void ShapeCheckerB::StartEndFade() {
    // One fade at a time: a second would fight the first over the panel's alpha.
    StopRoutine("LvlEndUI");
    StartRoutine("LvlEndUI", LvlEndUI());
}

eng::Routine ShapeCheckerB::LvlEndUI() {
    goin = true;
    if (!EndUI) {
        goin = false;
        co_return;
    }
    if (!Shown(EndUI)) {
        co_await eng::Wait(1);
        EndUI->alpha = 0;
        SetShown(EndUI, true);
        while (EndUI->alpha < 1) {
            EndUI->alpha += 5 * DeltaTime();
            co_await eng::Wait(0.01);
        }
        EndUI->alpha = 1;
        goin = false;
        co_return;
    }
    while (EndUI->alpha > 0) {
        EndUI->alpha -= 5 * DeltaTime();
        co_await eng::Wait(0.01);
    }
    EndUI->alpha = 0;
    SetShown(EndUI, false);
    goin = false;
}

void ShapeCheckerB::LvlEnd() {
    if (EndTxt) EndTxt->text = R::LostCaption(bm ? bm->lang : R::kEnglish);
    if (EndImg) EndImg->sprite = sprites[0];
    StartEndFade();
    if (LvlLostSound) LvlLostSound->Play();
}

void ShapeCheckerB::LvlComp() {
    if (EndTxt) EndTxt->text = R::LevelDoneCaption(bm ? bm->lang : R::kEnglish);
    SetShown(lvlCompParts, false);
    SetShown(lvlCompParts, true);
    if (EndImg) EndImg->sprite = sprites[1];
    StartEndFade();
    if (LvlCompSound) LvlCompSound->Play();
}

void ShapeCheckerB::LEndUI() {
    if (goin) return;
    StartEndFade();
    SetShown(lvlCompParts, false);
}

void ShapeCheckerB::EndButton() {
    // Pressed while the panel still fades in, it would start a second fade against the first.
    if (goin || !bm) return;
    if (!bm->levelMode) {
        ReloadLevel();
        return;
    }
    StartEndFade();
    bm->Restart();
}

void ShapeCheckerB::DropEndPanel() {
    StopRoutine("LvlEndUI");
    goin = false;
    if (EndUI) EndUI->alpha = 0;
    SetShown(EndUI, false);
}

void ShapeCheckerB::Rest() {
    if (bm) bm->Restart();
}

void ShapeCheckerB::ReloadLevel() {
    prefs().SetInt(PrefKeys::Rest, 1);
    if (reloadMark) *reloadMark = true;
    engine().LoadScene(engine().activeSceneName());
}

void ShapeCheckerB::ReloadZorvu() {
    prefs().SetInt(PrefKeys::Rest, 1);
    prefs().SetInt(PrefKeys::From, 1);
    engine().LoadScene(kBlockPuzzleScene);
}

void ShapeCheckerB::ShowLevelBar(bool on) {
    SetShown(ProgressSlider, on);
    SetShown(ProgressBed, on);
}

bool ShapeCheckerB::TakeReloadMark() {
    if (!reloadMark || !*reloadMark) return false;
    *reloadMark = false;
    return true;
}

// ---- the background alarm ----

void ShapeCheckerB::AlertRed() {
    StopRoutine("Aleting");
    StartRoutine("Aleting", Aleting());
}

eng::Routine ShapeCheckerB::Aleting() {
    auto tint = [this](float b) {
        if (BGImgO) BGImgO->color = eng::Color::Lerp(bgColors[1], bgColors[2], std::clamp(b, 0.0f, 1.0f));
    };
    for (int pulse = 0; pulse < 3; ++pulse) {
        float b = 0;
        while (b < 0.9f) {
            b += 0.15f;
            tint(b);
            co_await eng::NextFrame();
        }
        if (BGImgO) BGImgO->color = bgColors[2];
        b = 1;
        co_await eng::Wait(0.25);
        while (b > 0.1f) {
            b -= 0.15f;
            tint(b);
            co_await eng::NextFrame();
        }
    }
    if (BGImgO) BGImgO->color = bgColors[1];
}

void ShapeCheckerB::BackRed() {
    // At once, and for good: a pulse still running would paint over it.
    StopRoutine("Aleting");
    if (BGImgO) BGImgO->color = bgColors[1];
}

void ShapeCheckerB::BackToBlue() {
    if (cam) cam->backgroundColor = bgColors[0];
    if (BGImg) BGImg->color = bgColors[0];
}

// ---- sound, language, rating, links ----

void ShapeCheckerB::SfxPicture() {
    if (!sfxImage) return;
    sfxImage->color = ssfx != 0 ? kSoundOff : kSoundOn;
    // The picture says it too, for players who do not tell the colours apart.
    sfxImage->sprite = ssfx != 0 ? "sound_off" : "sound_on";
}

void ShapeCheckerB::SfxOnf() {
    ssfx = ssfx == 0 ? -80 : 0;
    if (master) master->SetFloat("sfxs", static_cast<float>(ssfx));
    prefs().SetInt(PrefKeys::sfx, ssfx);
    SfxPicture();
}

void ShapeCheckerB::Lang() {
    if (!bm) return;
    bm->lang = bm->lang == R::kTurkish ? R::kEnglish : R::kTurkish;
    prefs().SetInt(PrefKeys::LangState, bm->lang);
    CheckLang();
}

void ShapeCheckerB::CheckLang() {
    if (!bm) return;
    const std::vector<std::string>* table =
        bm->lang == R::kTurkish ? &strgsTr : bm->lang == R::kEnglish ? &strgsEng : nullptr;
    if (!table) return;
    for (std::size_t k = 0; k < txts.size() && k < table->size(); ++k)
        if (txts[k]) txts[k]->text = (*table)[k];
}

void ShapeCheckerB::RateCheck() {
    const R::RateVerdict v = R::RateStep(prefs().GetInt(PrefKeys::RateCheck));
    if (v.show) SetShown(RateUI, true);
    prefs().SetInt(PrefKeys::RateCheck, v.store);
}

void ShapeCheckerB::Rated() { prefs().SetInt(PrefKeys::RateCheck, R::kRated); }

void ShapeCheckerB::OpenLink(const char* url) {
    // The opener reports its own failures; with none (tests, headless) the request is logged.
    if (engine().openUrl) engine().openUrl(url);
    else eng::Log::Info(std::string("open url: ") + url);
}

void ShapeCheckerB::Fb() { OpenLink(NumoriaLinks::SocialPage); }
void ShapeCheckerB::Tw() { OpenLink(NumoriaLinks::SocialPage2); }
void ShapeCheckerB::Rate() { OpenLink(NumoriaLinks::GameStore); }
void ShapeCheckerB::Zorvu() { OpenLink(NumoriaLinks::GameStore); }
void ShapeCheckerB::More() { OpenLink(NumoriaLinks::DeveloperPage); }

// ---- the home menu ----

void ShapeCheckerB::ShowHome() {
    if (!homeUI) return;
    StopRoutine("HomeFade");
    homeUI->alpha = 1;
    SetShown(homeUI, true);
}

void ShapeCheckerB::HideHome() {
    SetShown(OptionsPanel, false);
    SetShown(CreditsPanel, false);
    StopRoutine("HomeFade");
    StartRoutine("HomeFade", HomeFade());
}

eng::Routine ShapeCheckerB::HomeFade() {
    if (!homeUI) co_return;
    // Its touches stop at once: the game under it is already running.
    homeUI->blocksRaycasts = false;
    while (homeUI->alpha > 0) {
        homeUI->alpha -= 5 * DeltaTime();
        co_await eng::NextFrame();
    }
    homeUI->alpha = 0;
    homeUI->blocksRaycasts = true;
    SetShown(homeUI, false);
}

void ShapeCheckerB::PlayClassic() {
    HideHome();
    if (bm) bm->ClassicFallMode();
    RateCheck();
}

void ShapeCheckerB::PlayEndless() {
    HideHome();
    if (bm) bm->EndlessMode();
    RateCheck();
}

void ShapeCheckerB::PlayTime() {
    HideHome();
    if (bm) bm->TimeModeStart();
    RateCheck();
}

void ShapeCheckerB::PlayLevels() {
    HideHome();
    if (bm) bm->LevelsMode();
    RateCheck();
}

void ShapeCheckerB::Options() { SetShown(OptionsPanel, true); }
void ShapeCheckerB::CloseOptions() { SetShown(OptionsPanel, false); }
void ShapeCheckerB::Credits() { SetShown(CreditsPanel, true); }
void ShapeCheckerB::CloseCredits() { SetShown(CreditsPanel, false); }
void ShapeCheckerB::CloseRate() { SetShown(RateUI, false); }
