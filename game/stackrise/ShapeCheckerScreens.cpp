// The screens of the block-shape puzzle: home and end screens and the fades between them, the
// back key, the sound switch, the rate panel, erasing progress behind its question, the outside
// links, the layout for the aspect ratio and the camera colours. The game-service calls live in
// ShapeCheckerServices.cpp.
#include <algorithm>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/LayoutWatch.h"
#include "game/common/PanelFade.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/common/RatePrompt.h"
#include "game/common/SceneOps.h"
#include "game/common/SoundSwitch.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/Links.h"
#include "game/stackrise/MainCam.h"
#include "game/stackrise/ShapeChecker.h"

using sceneops::Show;
using sceneops::Shown;

namespace {

// Asked on every trip from a game to the menu: after six trips, then every sixth, until the
// player has rated (the counter then stays at its mark).
rateprompt::RateVerdict RateRule(int counter) {
    if (counter > 98) return {false, counter};
    if (counter > 5) return {true, 0};
    return {false, counter + 1};
}

void Place(eng::Component* c, eng::Vec2 anchor, eng::Vec2 pos) {
    if (!c) return;
    if (auto* rt = c->gameObject().GetComponent<eng::RectTransform>()) {
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = pos;
    }
}

void Move(eng::Component* c, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size) {
    Place(c, anchor, pos);
    if (c)
        if (auto* rt = c->gameObject().GetComponent<eng::RectTransform>()) rt->sizeDelta = size;
}

// Upright, the band under the board holds the caption on the left and the power-up on the
// right, so the two never meet (the caption also shows while the button is up); the status
// line keeps the strip under both.
constexpr float kBandButtonX = 196;
constexpr eng::Vec2 kBandCaptionPos{-60, 77};
constexpr eng::Vec2 kBandCaptionSize{352, 64};  // the lines' box; their backing is wider

}  // namespace

void ShapeChecker::Start() {
    Resize();
    ssfx = soundswitch::Load(prefs(), master);
    SfxPictures(true);
    achScore = prefs().GetInt(PrefKeys::HighScore);
    achStScore = prefs().GetInt(PrefKeys::HighScoreSt);
    achMathScore = prefs().GetInt(PrefKeys::HighScoreB);
    if (prefs().GetInt(PrefKeys::Zorvu) > 0) Show(ZorvuAchB, false);
    if (cam)
        if (auto* m = cam->gameObject().GetComponent<MainCam>()) mc = m;
    Invoke("GPlaygames", 0.85, [this] { GPlaygames(); });
}

void ShapeChecker::Update() {
    if (!engine().input().BackPressed()) return;
    if (backKeys_.empty()) {
        const auto up = [](eng::SceneObject* const& o) { return [&o] { return o && o->activeInHierarchy(); }; };
        backKeys_
            .Add([this] { return goin || (bm && bm->revieving) || ServiceScreenUp(); }, {})
            .Add([this] { return gameplayStart; }, [this] { Starter(); })
            // A question on top is answered "no" by the back key before anything under it closes.
            .Add(up(PrefsDeletePanel), [this] { PrefsDeleteCancel(); })
            .Add(up(NewGameAsk), [this] { NewGameCancel(); })
            .Add(up(RateUI), [this] { RateUI->SetActive(false); })
            .Add([this] { return Shown(OptionsPanel) && Shown(CreditsPanel); }, [this] { CreditsPanel->SetActive(false); })
            .Add([this] { return Shown(OptionsPanel); }, [this] { OptionsPanel->SetActive(false); });
    }
    backKeys_.Press();
}

void ShapeChecker::Starter() {
    if (goin) return;
    ClearForStart();
    oner = 0;
    fourer = 0;
    StartRoutine("StartUI", StartUI());
}

void ShapeChecker::ClearForStart() {
    Show(lvlCompParts, false);
    StopAllRoutines();
    if (SliImg && !bgColors.empty()) SliImg->color = bgColors[0];
}

eng::Routine ShapeChecker::FadeIntoPlay() {
    if (homeUI) co_await panelfade::Out(*this, *homeUI, 5, 0.005);
    gameplayStart = true;
    bm->canDraw = true;
    StartRoutine("CheckAspectRatio", CheckAspectRatio());
    goin = false;
}

eng::Routine ShapeChecker::StartUI() {
    goin = true;
    co_await eng::Wait(0.1);
    if (!gameplayStart) {
        // A level runs no tutorial, so it gets no tutorial offer either.
        if (bm->levelMode) FillMinos();
        else if (bm->tetMode && bm->stage == 0) TutorialOffer(-0.1f, 2.0f, 4.1f);
        else if (bm->staticMode && bm->highScoreSt == 0) TutorialOffer(0.0f, 2.1f, 4.2f);
        else FillMinos();
        co_await FadeIntoPlay();
        co_return;
    }
    if (bm->tetMode && Shown(EndUI)) {
        // From the end screen of a rising game the player stays in play with a new game.
        goin = false;
        Rest();
    } else {
        bm->StopSession();
        gameplayStart = false;
        if (homeUI) co_await panelfade::In(*this, *homeUI, 5, 0.005, 0.9f);
    }
    if (Shown(EndUI)) {
        EndUI->alpha = 0;
        Show(EndUI, false);
        Show(homeTxt, false);
    }
    goin = false;
}

void ShapeChecker::LvlEnd() {
    if (EndTxt) EndTxt->text = bm->staticMode ? "NO MOVES LEFT" : "BLOCKS SURPASSED TOP";
    StartRoutine("LvlEndUI", LvlEndUI());
    if (LvlLostSound) LvlLostSound->Play();
}

void ShapeChecker::LvlComp() {
    static const char* const kPraise[5] = {"PERFECT!", "AWESOME!", "SUCCESS!", "AMAZING!", "GOOD JOB!"};
    Show(lvlCompParts, true);
    StartRoutine("LvlEndUI", LvlEndUI());
    if (LvlCompletedSound) LvlCompletedSound->Play();
    // Which praise shows is looks only: it must not move the game's own draws.
    if (EndTxt) EndTxt->text = kPraise[cosmeticRandom().Range(0, 5)];
}

eng::Routine ShapeChecker::LvlEndUI() {
    co_await eng::Wait(1);
    goin = true;
    if (!EndUI) {
        goin = false;
        co_return;
    }
    if (!Shown(EndUI)) {
        co_await panelfade::In(*this, *EndUI, 5, 0.01);
        goin = false;
        Show(homeTxt, true);
        co_return;
    }
    co_await panelfade::Out(*this, *EndUI, 5, 0.01);
    goin = false;
    Show(homeTxt, false);
    Rest();
}

void ShapeChecker::LEndUI() {
    if (!goin) {
        StartRoutine("LvlEndUI", LvlEndUI());
        Show(lvlCompParts, false);
    }
    prefs().SetInt(PrefKeys::From, 1);
}

void ShapeChecker::Rest() {
    if (bm->tetMode && bm->stage == 0 && !bm->levelMode) TutorialOffer(-0.1f, 2.0f, 4.1f);
    else FillMinos();
    oner = 0;
    fourer = 0;
    onerLimit = 4;
    bm->Restart();
}

void ShapeChecker::SfxOnf() {
    ssfx = soundswitch::Toggle(prefs(), master, ssfx);
    SfxPictures(false);
}

void ShapeChecker::SfxPictures(bool atStart) {
    const bool off = atStart ? ssfx == soundswitch::kOff : ssfx != soundswitch::kOn;
    if (sfxImage)
        sfxImage->color = !off ? eng::Color::Rgb255(245, 246, 247)
                          : atStart ? eng::Color::Rgb255(51, 92, 156)
                                    : eng::Color::Rgb255(49, 100, 142);
    if (sfxImage2) sfxImage2->color = off ? eng::Color::Rgb255(186, 186, 186) : eng::Color::Rgb255(84, 149, 202);
    // The picture says it too, for players who do not tell the colours apart.
    if (sfxImage) sfxImage->sprite = soundswitch::Sprite(off);
}

void ShapeChecker::RateCheck() {
    rateCCount = rateprompt::Count(prefs(), RateUI, RateRule);
}

void ShapeChecker::Rated() { rateprompt::MarkRated(prefs()); }

void ShapeChecker::PrefsDelete() {
    // Erasing cannot be undone: without the question on screen, this only asks it.
    if (PrefsDeletePanel && !PrefsDeletePanel->activeInHierarchy()) {
        PrefsDeleteAsk();
        return;
    }
    prefs().DeleteAll();
    engine().LoadScene(engine().activeSceneName());
}

void ShapeChecker::PrefsDeleteAsk() { Show(PrefsDeletePanel, true); }

void ShapeChecker::PrefsDeleteCancel() { Show(PrefsDeletePanel, false); }

void ShapeChecker::NewGameAskFor(std::function<void()> startNew) {
    // Without the question built (a bare test scene) there is nothing to ask with.
    if (!NewGameAsk) return startNew();
    newGamePending_ = std::move(startNew);
    Show(NewGameAsk, true);
}

void ShapeChecker::NewGameConfirm() {
    // Only an open question starts anything: a stray call keeps the waiting game.
    if (!Shown(NewGameAsk) || !newGamePending_) return;
    auto start = std::move(newGamePending_);
    newGamePending_ = nullptr;
    Show(NewGameAsk, false);
    start();
}

void ShapeChecker::NewGameCancel() {
    newGamePending_ = nullptr;
    Show(NewGameAsk, false);
}

void ShapeChecker::GoDrizzleFox() { Links::OpenLink(*this, Links::DrizzleFoxStore, infoTxt); }

void ShapeChecker::GoStorePage() { Links::OpenLink(*this, Links::ThisGameStore, infoTxt); }

void ShapeChecker::GoDeveloperPage() { Links::OpenLink(*this, Links::DeveloperPage, infoTxt); }

void ShapeChecker::GoSocialPage() { Links::OpenLink(*this, Links::SocialPage, infoTxt); }

void ShapeChecker::GoSocialPage2() { Links::OpenLink(*this, Links::SocialPage2, infoTxt); }

void ShapeChecker::CancelInv() { CancelInvoke(); }

void ShapeChecker::ClearInfoTxt() {
    if (infoTxt) infoTxt->text.clear();
}

void ShapeChecker::Shake(int mpr) {
    if (mc) mc->DoSlientShake(mpr);
}

void ShapeChecker::CamColor() {
    if (!mc && cam) mc = cam->gameObject().GetComponent<MainCam>();
    if (!mc) return;
    if (bm && bm->nightMode) mc->nightColor();
    else mc->dayColor();
}

void ShapeChecker::BackToBlue() {
    if (cam && !bgColors.empty()) cam->backgroundColor = bgColors[0];
}

void ShapeChecker::Resize() {
    if (!cam) return;
    const float aspect = cam->aspect;
    aspRatio = aspect;
    eng::Vec3 pos = cam->transform().localPosition;
    eng::Button* pwr = bm ? bm->pwrButton : nullptr;
    eng::Text* tuto = bm ? bm->tutoTxt : nullptr;
    if (aspect <= 0.52f) {
        cam->orthographicSize = aspect <= 0.46f ? 7.9f : 7.5f;
        Move(tuto, {0.5f, 0.0f}, kBandCaptionPos, kBandCaptionSize);
        Place(infoTxt, {0.5f, 0.0f}, {0, 15});
        pos.y = 12.77f;
        Place(pwr, {0.5f, 0.0f}, {kBandButtonX, 94});
        pos.z = camZ;
    } else if (aspect >= 0.85f) {
        cam->orthographicSize = 6.3f;
        pos.y = 14;
        // The button has left the bottom edge: the view moves up to keep the offer clear of the bar.
        pos.z = wideCamZ;
        Place(pwr, {1.0f, 0.5f}, {-110, 0});
        // The board fills the middle and there is no band under it: the caption takes the
        // room left of the board, as the button takes the room right of it.
        const eng::Input& in = engine().input();
        const float w = static_cast<float>(std::max(1, in.screenWidth)), h = static_cast<float>(std::max(1, in.screenHeight));
        const float units = std::min(w / 540.0f, h / 960.0f);  // the expanding canvas's scale
        const float boardHalf = 3.1f * (h / (2 * cam->orthographicSize)) / units;
        const float side = w / units * 0.5f - boardHalf;
        const float width = std::clamp(side - 68, 122.0f, 432.0f);
        Move(tuto, {0.0f, 0.5f}, {side * 0.5f, 0}, {width, width >= 272 ? 96.0f : 160.0f});
        // The board reaches the bottom edge: the status line goes under the caption instead.
        if (side >= 470) Place(infoTxt, {0.0f, 0.0f}, {side * 0.5f, 15});
        else Place(infoTxt, {0.5f, 0.0f}, {0, 15});
    } else {
        pos.y = 12.46f;
        cam->orthographicSize = 7.5f;
        Move(tuto, {0.5f, 0.0f}, kBandCaptionPos, kBandCaptionSize);
        Place(infoTxt, {0.5f, 0.0f}, {0, 15});
        Place(pwr, {0.5f, 0.0f}, {kBandButtonX, 94});
        if (aspect > 0.63f) pos.y = 12.5f;
        pos.z = camZ;
    }
    cam->transform().localPosition = pos;
    StartRoutine("CheckAspectRatio", CheckAspectRatio());
}

eng::Routine ShapeChecker::CheckAspectRatio() {
    return layoutwatch::Watch(cam, aspRatio, [this] { Resize(); }, true);
}
