/*
 * Drives the number puzzle's screens: fits camera and HUD to the aspect ratio, fades the opening
 * and end panels, pulses the alarm backdrop, switches sound and language, and runs the home menu.
 * Controls call in here, and what concerns the game itself is passed on to the board manager bm.
 * Timed work runs as named routines, and a name is stopped before it is started again where two
 * runs would clash. The flag goin is up while the opening or the end panel fades, and Starter,
 * LEndUI and EndButton do nothing until it drops.
 */
#include "game/numoria/ShapeCheckerB.h"

#include <algorithm>

#include "engine/audio/Mixer.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/LayoutWatch.h"
#include "game/common/Links.h"
#include "game/common/PanelFade.h"
#include "game/numoria/NumoriaKeys.h"
#include "game/common/RatePrompt.h"
#include "game/common/SceneOps.h"
#include "game/common/SoundSwitch.h"
#include "game/numoria/BoardManagerB.h"
#include "game/numoria/NumoriaRules.h"
#include "game/numoria/NumoriaTexts.h"

namespace R = NumoriaRules;
using sceneops::Show;
using sceneops::Shown;

namespace {

// Does nothing for a null object or one without a RectTransform. The default scale of -1 means
// "leave the scale as it is".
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
    // Comes before the aspect test at the end of Start: Resize writes the layout's camera size,
    // which would otherwise overwrite the tall-screen one.
    Resize();
    ssfx = soundswitch::Load(prefs(), master);
    SfxPicture();
    if (prefs().GetInt(PrefKeys::Zorvu) > 0) Show(ZorvuAchB, false);
    if (cam && cam->aspect <= R::kTallAspect) cam->orthographicSize = R::kTallSize;
}

void ShapeCheckerB::Update() {
    if (!engine().input().BackPressed()) return;
    // Filled on the first press and kept. The conditions are lambdas, so they read the panels as
    // they stand at each press. With the credits open both options entries hold, which is why the
    // one that closes just the credits is listed first.
    if (backKeys_.empty()) {
        // In a game the key leaves for the block puzzle; on the menu it closes the top panel.
        backKeys_
            .Add([this] { return !Shown(homeUI); },
                 [this] {
                     Show(EndUI, false);
                     ReloadZorvu();
                 })
            .Add([this] { return Shown(NewGameAsk); }, [this] { CancelNewGame(); })
            .Add([this] { return Shown(OptionsPanel) && Shown(CreditsPanel); }, [this] { Show(CreditsPanel, false); })
            .Add([this] { return Shown(OptionsPanel); }, [this] { Show(OptionsPanel, false); });
    }
    backKeys_.Press();
}

void ShapeCheckerB::Resize() {
    if (!cam) return;
    // Stored before the watch is restarted below, because CheckAspectRatio hands this value to it
    // as the aspect to compare with.
    aspRatio = cam->aspect;
    eng::Log::Info("aspect " + std::to_string(aspRatio));
    const R::Layout l = R::LayoutFor(aspRatio);
    cam->orthographicSize = l.orthographicSize;
    cam->transform().localPosition = l.cameraPosition;
    if (bm && bm->numberGoalTxt) Place(&bm->numberGoalTxt->gameObject(), l.goalTextPosition);
    Place(bButton, l.cornerButtonPosition);
    // The parent is moved, not the image: the ring and its dim track are both children of the
    // timer panel and have to stay together.
    if (bm && bm->timeImg) Place(bm->timeImg->gameObject().parent(), l.timerPosition, l.timerScale);
    if (bm && bm->tutoTxt) Place(&bm->tutoTxt->gameObject(), l.tutorialTextPosition);
    StopRoutine("CheckAspectRatio");
    StartRoutine("CheckAspectRatio", CheckAspectRatio());
}

eng::Routine ShapeCheckerB::CheckAspectRatio() {
    // Not a coroutine itself: it returns the watch's own routine, which calls Resize on a change,
    // and Resize in turn starts a new watch.
    return layoutwatch::Watch(cam, aspRatio, [this] { Resize(); }, false);
}

// ---- the opening and the end panel ----

void ShapeCheckerB::Starter() {
    if (goin) return;
    Show(lvlCompParts, false);
    // This ends the aspect watch too, so StartUI has to start it again.
    StopAllRoutines();
    if (SliImg) SliImg->color = bgColors[0];
    if (bm) bm->canDraw = true;
    StartRoutine("StartUI", StartUI());
}

eng::Routine ShapeCheckerB::StartUI() {
    goin = true;
    co_await eng::Wait(0.1);
    StartRoutine("CheckAspectRatio", CheckAspectRatio());
    if (mathPanelB) co_await panelfade::Out(*this, *mathPanelB, 4, panelfade::kEveryFrame);
    goin = false;
}

void ShapeCheckerB::StartEndFade() {
    // One fade at a time: a second would fight the first over the panel's alpha.
    StopRoutine("LvlEndUI");
    StartRoutine("LvlEndUI", LvlEndUI());
}

// One routine for both directions: a hidden panel waits and fades in, a shown one fades out at
// once. Each way out lowers goin, or the end button would stay dead.
eng::Routine ShapeCheckerB::LvlEndUI() {
    goin = true;
    if (!EndUI) {
        goin = false;
        co_return;
    }
    if (!Shown(EndUI)) {
        co_await eng::Wait(1);
        co_await panelfade::In(*this, *EndUI, 5, 0.01);
        goin = false;
        co_return;
    }
    co_await panelfade::Out(*this, *EndUI, 5, 0.01);
    goin = false;
}

void ShapeCheckerB::LvlEnd() {
    if (EndTxt) EndTxt->text = R::LostCaption(bm ? bm->lang : R::kEnglish);
    if (EndImg) EndImg->sprite = sprites[0];
    SetEndButtonCaption(false);
    StartEndFade();
    if (LvlLostSound) LvlLostSound->Play();
}

void ShapeCheckerB::LvlComp() {
    if (EndTxt) EndTxt->text = R::LevelDoneCaption(bm ? bm->lang : R::kEnglish);
    // Off and on again, so that a burst left active by an earlier level gets a fresh activation.
    Show(lvlCompParts, false);
    Show(lvlCompParts, true);
    if (EndImg) EndImg->sprite = sprites[1];
    SetEndButtonCaption(true);
    RateCheck();
    StartEndFade();
    if (LvlCompSound) LvlCompSound->Play();
}

// CheckLang writes the table's text into this same label, so the caption is set anew whenever the
// end panel is filled.
void ShapeCheckerB::SetEndButtonCaption(bool levelDone) {
    const std::size_t i = NumoriaTexts::kPlayAgain;
    if (i < txts.size() && txts[i]) txts[i]->text = R::EndButtonCaption(levelDone, bm ? bm->lang : R::kEnglish);
}

void ShapeCheckerB::LEndUI() {
    if (goin) return;
    StartEndFade();
    Show(lvlCompParts, false);
}

void ShapeCheckerB::EndButton() {
    // Pressed while the panel still fades in, it would start a second fade against the first.
    if (goin || !bm) return;
    // Outside level mode the whole scene is loaded again. In level mode the scene stays: the shown
    // panel fades out while the board restarts beneath it.
    if (!bm->levelMode) {
        ReloadLevel();
        return;
    }
    StartEndFade();
    bm->Restart();
}

void ShapeCheckerB::DropEndPanel() {
    StopRoutine("LvlEndUI");
    // The routine just stopped can no longer lower the flag itself.
    goin = false;
    if (EndUI) EndUI->alpha = 0;
    Show(EndUI, false);
}

void ShapeCheckerB::Rest() {
    if (bm) bm->Restart();
}

void ShapeCheckerB::ReloadLevel() {
    prefs().SetInt(PrefKeys::Rest, 1);
    // The mark is shared with the next build of the scene, so it outlives this object;
    // TakeReloadMark reads it there.
    if (reloadMark) *reloadMark = true;
    engine().LoadScene(engine().activeSceneName());
}

void ShapeCheckerB::ReloadZorvu() {
    prefs().SetInt(PrefKeys::Rest, 1);
    prefs().SetInt(PrefKeys::From, 1);
    engine().LoadScene(kBlockPuzzleScene);
}

// The bed is a sibling of the bar, not its parent, so each is switched separately.
void ShapeCheckerB::ShowLevelBar(bool on) {
    Show(ProgressSlider, on);
    Show(ProgressBed, on);
}

// Answers true once per reload: reading the mark clears it, and a null mark counts as unset.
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

// The alarm tint the fraction b of the way from rest. Where the scene has the alarm frame,
// the frame takes it over the resting backdrop (the alarm tint, as opaque as b) and the
// backdrop under the board keeps still; else the whole backdrop is tinted.
void ShapeCheckerB::AlarmTint(float b) {
    b = std::clamp(b, 0.0f, 1.0f);
    if (alarmFrame.empty()) {
        if (BGImgO) BGImgO->color = eng::Color::Lerp(bgColors[1], bgColors[2], b);
        return;
    }
    if (BGImgO) BGImgO->color = bgColors[1];
    eng::Color c = bgColors[2];
    // The tint's own alpha is scaled, not replaced: an alarm alpha of 0.8 at b = 0.5 gives 0.4.
    // Entries of alarmFrame are used unchecked, so none may be null.
    c.a *= b;
    for (eng::SpriteRenderer* strip : alarmFrame) {
        strip->color = c;
        strip->enabled = b > 0;
    }
}

// Three pulses, each a rise, a short hold at full tint and a fall, stepping 0.15 a frame whatever
// the frame rate. The fall goes 0.85, 0.70 and so on to about 0.10; if rounding leaves that just
// above 0.1, one more step gives about -0.05, which AlarmTint clamps to 0.
eng::Routine ShapeCheckerB::Aleting() {
    for (int pulse = 0; pulse < 3; ++pulse) {
        float b = 0;
        while (b < 0.9f) {
            b += 0.15f;
            AlarmTint(b);
            co_await eng::NextFrame();
        }
        AlarmTint(1);
        b = 1;
        co_await eng::Wait(0.25);
        while (b > 0.1f) {
            b -= 0.15f;
            AlarmTint(b);
            co_await eng::NextFrame();
        }
    }
    AlarmTint(0);
}

void ShapeCheckerB::BackRed() {
    // At once, and for good: a pulse still running would paint over it.
    StopRoutine("Aleting");
    AlarmTint(0);
}

// Entry 0 is the plain background colour; entries 1 and 2 are the resting and alarm tints that
// AlarmTint blends.
void ShapeCheckerB::BackToBlue() {
    if (cam) cam->backgroundColor = bgColors[0];
    if (BGImg) BGImg->color = bgColors[0];
}

// ---- sound, language, rating, links ----

void ShapeCheckerB::SfxPicture() {
    if (!sfxImage) return;
    // A stored value other than kOn is drawn as off.
    const bool off = ssfx != soundswitch::kOn;
    sfxImage->color = off ? kSoundOff : kSoundOn;
    sfxImage->sprite = soundswitch::Sprite(off);
}

void ShapeCheckerB::SfxOnf() {
    ssfx = soundswitch::Toggle(prefs(), master, ssfx);
    SfxPicture();
}

void ShapeCheckerB::Lang() {
    if (!bm) return;
    // A language that is neither of the two becomes Turkish on the first tap.
    bm->lang = bm->lang == R::kTurkish ? R::kEnglish : R::kTurkish;
    prefs().SetInt(PrefKeys::LangState, bm->lang);
    CheckLang();
}

void ShapeCheckerB::CheckLang() {
    if (!bm) return;
    const std::vector<std::string>* table =
        bm->lang == R::kTurkish ? &strgsTr : bm->lang == R::kEnglish ? &strgsEng : nullptr;
    // An unknown language leaves the labels as they are. The loop below stops at the shorter list
    // and skips labels that were not made.
    if (!table) return;
    for (std::size_t k = 0; k < txts.size() && k < table->size(); ++k)
        if (txts[k]) txts[k]->text = (*table)[k];
    // The way back into a kept game is written from the game, not the table.
    if (sceneops::Visible(homeUI)) ShowContinue();
}

void ShapeCheckerB::RateCheck() {
    rateprompt::Count(prefs(), RateUI, R::RateStep);
}

void ShapeCheckerB::Rated() { rateprompt::MarkRated(prefs()); }

// The block puzzle ships in the same app, so its store page is this game's.
void ShapeCheckerB::Fb() { Links::OpenLink(engine(), Links::SocialPage); }
void ShapeCheckerB::Tw() { Links::OpenLink(engine(), Links::SocialPage2); }
void ShapeCheckerB::Rate() { Links::OpenLink(engine(), Links::ThisGameStore); }
void ShapeCheckerB::Zorvu() { Links::OpenLink(engine(), Links::ThisGameStore); }
void ShapeCheckerB::More() { Links::OpenLink(engine(), Links::DeveloperPage); }

// ---- the home menu ----

void ShapeCheckerB::ShowHome() {
    if (!homeUI) return;
    // A fade still running from HideHome would go on lowering the alpha set here.
    StopRoutine("HomeFade");
    homeUI->alpha = 1;
    Show(homeUI, true);
    ShowContinue();
    // A calm moment: nothing is in play under the menu yet.
    RateCheck();
}

void ShapeCheckerB::ShowContinue() {
    // Points into the board's own saved game, so it is not kept beyond this call. The level is
    // passed one higher than stored: lvlNum 4 goes in as 5.
    const numoriasave::SavedGame* kept = bm && bm->SavedGameNow() ? &*bm->SavedGameNow() : nullptr;
    Show(continueButton, kept != nullptr);
    if (kept && continueTxt)
        continueTxt->text = R::ContinueLine(kept->levelMode, kept->score, kept->lvlNum + 1, bm->lang);
}

void ShapeCheckerB::HideHome() {
    // Both panels sit inside the menu and would be open again the next time it is shown.
    Show(OptionsPanel, false);
    Show(CreditsPanel, false);
    StopRoutine("HomeFade");
    StartRoutine("HomeFade", HomeFade());
}

eng::Routine ShapeCheckerB::HomeFade() {
    if (!homeUI) co_return;
    // Its touches stop at once: the game under it is already running.
    homeUI->blocksRaycasts = false;
    co_await panelfade::Out(*this, *homeUI, 5, panelfade::kEveryFrame);
    homeUI->blocksRaycasts = true;
}

void ShapeCheckerB::PlayClassic() { StartFromHome(&BoardManagerB::ClassicFallMode); }

void ShapeCheckerB::PlayEndless() { StartFromHome(&BoardManagerB::EndlessMode); }

void ShapeCheckerB::PlayTime() { StartFromHome(&BoardManagerB::TimeModeStart); }

void ShapeCheckerB::PlayLevels() { StartFromHome(&BoardManagerB::LevelsMode); }

// Takes the mode as a pointer to a board method, so it can be put aside. With a saved game it is
// parked in pendingStart_ and the question is shown; ConfirmNewGame or CancelNewGame then settles
// it.
void ShapeCheckerB::StartFromHome(void (BoardManagerB::*start)()) {
    if (!bm) return;
    if (bm->SavedScore()) {
        pendingStart_ = start;
        Show(NewGameAsk, true);
        return;
    }
    HideHome();
    bm->KeepGames();
    (bm->*start)();
}

void ShapeCheckerB::ConfirmNewGame() {
    Show(NewGameAsk, false);
    // Copied and cleared before use, so a second tap on the confirm button finds nothing to start.
    auto start = pendingStart_;
    pendingStart_ = nullptr;
    if (!bm || !start) return;
    bm->DiscardSave();
    // Runs the normal path again, which asks once more if a save is still there; hence the discard
    // first.
    StartFromHome(start);
}

void ShapeCheckerB::CancelNewGame() {
    pendingStart_ = nullptr;
    Show(NewGameAsk, false);
}

void ShapeCheckerB::PlayContinue() {
    if (!bm || !bm->SavedScore()) return;
    HideHome();
    bm->ResumeGame();
}

void ShapeCheckerB::Options() { Show(OptionsPanel, true); }
void ShapeCheckerB::CloseOptions() { Show(OptionsPanel, false); }
void ShapeCheckerB::Credits() { Show(CreditsPanel, true); }
void ShapeCheckerB::CloseCredits() { Show(CreditsPanel, false); }
// "Later" calls this alone, so the prompt closes without being marked as rated.
void ShapeCheckerB::CloseRate() { Show(RateUI, false); }
