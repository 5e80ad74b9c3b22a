// The screen controller of the number puzzle: the opening fade, the layout for the screen's
// shape, the end panel of a lost game or a completed level, the background alarm, the sound
// switch, the two languages, the rating prompt, the outside links, the home menu and its
// options, the back key and the way out to the block puzzle. BoardManagerB calls it at scene
// start and at the game's ends; the scene builder binds its controls.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/common/BackKeys.h"

namespace eng {
class Camera;
class FadePanel;
class Image;
class Mixer;
class SceneObject;
class Slider;
class SoundSource;
class SpriteRenderer;
class Text;
}  // namespace eng

class BoardManagerB;

class ShapeCheckerB : public eng::Component {
public:
    BoardManagerB* bm = nullptr;  // (scene)
    eng::Camera* cam = nullptr;   // (scene)
    float aspRatio = 0;
    // (scene) [0] resting tint of the bar and the plain background, [1] resting tint of the
    // alarm background, [2] the alarm tint.
    std::array<eng::Color, 3> bgColors{};
    eng::SpriteRenderer* BGImg = nullptr;   // (scene)
    eng::SpriteRenderer* BGImgO = nullptr;  // (scene)
    // (scene) the strips of the board's rim that the alarm pulses in, hidden at rest.
    std::vector<eng::SpriteRenderer*> alarmFrame;
    eng::Slider* ProgressSlider = nullptr;  // (scene)
    eng::SceneObject* ProgressBed = nullptr;  // (scene) drawn under the bar, shown with it
    eng::Image* SliImg = nullptr;           // (scene)
    eng::FadePanel* EndUI = nullptr;        // (scene)
    eng::Text* EndTxt = nullptr;            // (scene)
    eng::Image* EndImg = nullptr;           // (scene)
    std::array<std::string, 2> sprites{"end_lost", "end_level"};  // (scene)
    eng::SceneObject* lvlCompParts = nullptr;  // (scene)
    eng::SoundSource* LvlCompSound = nullptr;  // (scene)
    eng::SoundSource* LvlLostSound = nullptr;  // (scene)
    eng::FadePanel* homeUI = nullptr;          // (scene)
    eng::SceneObject* OptionsPanel = nullptr;  // (scene)
    eng::SceneObject* CreditsPanel = nullptr;  // (scene)
    eng::FadePanel* mathPanelB = nullptr;      // (scene) covers the board as the scene starts
    eng::Mixer* master = nullptr;              // (scene) may be null: no sound device
    eng::Image* sfxImage = nullptr;            // (scene)
    int ssfx = 0;
    eng::SceneObject* ZorvuAchB = nullptr;  // (scene)
    eng::SceneObject* RateUI = nullptr;     // (scene)
    eng::SceneObject* bButton = nullptr;    // (scene)
    eng::SceneObject* continueButton = nullptr;  // (scene) on the home menu while a game is kept
    eng::Text* continueTxt = nullptr;            // (scene)
    eng::SceneObject* NewGameAsk = nullptr;      // (scene) asks before a mode throws the kept game away
    std::vector<eng::Text*> txts;           // (scene) entry 8 is the score caption
    std::vector<std::string> strgsTr;       // (scene)
    std::vector<std::string> strgsEng;      // (scene)
    bool goin = false;
    // (scene) shared by the game's scenes: set just before the scene reloads itself, so the
    // reloaded scene goes straight into play instead of showing the home menu.
    std::shared_ptr<bool> reloadMark;

    static constexpr eng::Color kSoundOn = eng::Color::Rgb255(245, 246, 247);
    static constexpr eng::Color kSoundOff = eng::Color::Rgb255(48, 87, 147);

    void Start() override;
    // The back key.
    void Update() override;
    bool Resting() const override { return true; }  // it only answers the back key

    void Starter();
    eng::Routine StartUI();
    void LvlEnd();
    void LvlComp();
    eng::Routine LvlEndUI();
    void LEndUI();
    void EndButton();
    void Rest();
    void ReloadLevel();
    void ReloadZorvu();
    void AlertRed();
    eng::Routine Aleting();
    void AlarmTint(float b);
    void BackRed();
    void BackToBlue();
    void SfxOnf();
    void Lang();
    void CheckLang();
    void RateCheck();
    void Rated();
    void Fb();
    void Tw();
    void Rate();
    void Zorvu();
    void More();
    void Resize();
    eng::Routine CheckAspectRatio();

    // ---- the home menu and its panels ----
    void ShowHome();
    // A mode control of the home menu: the menu fades out over the new game.
    void PlayClassic();
    void PlayEndless();
    void PlayTime();
    void PlayLevels();
    // Goes on with the kept game.
    void PlayContinue();
    // The answers to the question a mode control asks while a game is kept.
    void ConfirmNewGame();
    void CancelNewGame();
    void Options();
    void CloseOptions();
    void Credits();
    void CloseCredits();
    void CloseRate();
    // The revive offer was taken or the end panel must go at once: no fade is left running.
    void DropEndPanel();
    // The level bar and its bed, shown or hidden together.
    void ShowLevelBar(bool on);
    // Takes the mark a self-reload left; true when this scene start follows one.
    bool TakeReloadMark();

private:
    void StartEndFade();
    void HideHome();
    eng::Routine HomeFade();
    void SfxPicture();
    void ShowContinue();
    // Runs start at once, or after the player agrees when it would throw the kept game away.
    void StartFromHome(void (BoardManagerB::*start)());
    // The end panel's button starts the next level after a completed one, else a new game.
    void SetEndButtonCaption(bool levelDone);

    void (BoardManagerB::*pendingStart_)() = nullptr;
    BackKeyTable backKeys_;  // filled on the first press, when the scene is wired
};
