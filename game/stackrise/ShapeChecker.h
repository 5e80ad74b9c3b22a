// The screen controller of the block-shape puzzle. It holds the offer of up to three shapes
// above the board and recognises a finished trace against it (the board calls
// PreShapeCheck through CutCubes), keeps the offer supplied, and runs the screens around a
// game: the home and end screens, the back key, the sound switch, the layout for the
// screen's aspect ratio and the camera colours and shakes.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/common/BackKeys.h"
#include "game/stackrise/GPGSIds.h"
#include "game/stackrise/ShapeRules.h"

namespace eng {
class Button;
class Camera;
class FadePanel;
class Image;
class Mixer;
class SceneObject;
class Slider;
class SoundSource;
class Text;
}  // namespace eng

class BoardManager;
class BlockParent;
class MainCam;

class ShapeChecker : public eng::Component {
public:
    // --- shapes on offer and recognition ---
    BoardManager* bm = nullptr;             // (scene)
    std::vector<BlockParent*> PrefMinos;    // (scene) the 35 templates, indices 0 to 34
    std::vector<BlockParent*> CurrMinos;    // the offer, in slot order
    std::vector<eng::Vec3> CubesToCheck;    // world positions of the finished trace
    std::vector<eng::Vec3> diffsOfCubes;    // its step list
    bool Filled = false;                    // a fresh three from FillMinos, none used yet
    int onerLimit = 0;                      // supply tuning
    MainCam* mc = nullptr;                  // the camera controller, taken from cam at start
    float xStt = 0;                         // x of the slot being filled
    int min = 0, max = 0;                   // range [min, max) of the next pick
    int oner = 0;                           // single-cube replacements since template 0
    int fourer = 0;                         // single-cube replacements since template 20
    int miniminor = 0;                      // small picks in a row among them

    // --- screens ---
    eng::FadePanel* homeUI = nullptr;       // (scene) the home screen
    eng::FadePanel* EndUI = nullptr;        // (scene) the end screen
    eng::Text* EndTxt = nullptr;            // (scene) its headline
    eng::SceneObject* homeTxt = nullptr;    // (scene) shown while the end screen is up
    eng::SceneObject* lvlCompParts = nullptr;  // (scene) stage celebration
    eng::SceneObject* OptionsPanel = nullptr;  // (scene)
    eng::SceneObject* CreditsPanel = nullptr;  // (scene)
    eng::SceneObject* RateUI = nullptr;     // (scene)
    eng::Text* infoTxt = nullptr;           // (scene) sign-in status line
    eng::Slider* ProgressSlider = nullptr;  // (scene) the stage bar
    eng::Image* SliImg = nullptr;           // (scene) its fill image
    eng::Camera* cam = nullptr;             // (scene)
    std::vector<eng::Color> bgColors;       // (scene) element 0 is the bar's colour and "blue"
    eng::Mixer* master = nullptr;           // (scene) may be null: no sound device
    eng::Image* sfxImage = nullptr;         // (scene) the sound switch's pictures
    eng::Image* sfxImage2 = nullptr;
    int ssfx = 0;                           // effects level in dB: 0 on, -80 off
    eng::SoundSource* LvlCompSound = nullptr;       // (scene) power blast
    eng::SoundSource* LvlCompletedSound = nullptr;  // (scene) stage completed
    eng::SoundSource* LvlLostSound = nullptr;       // (scene) game lost
    bool goin = false;                      // a screen transition is running
    bool gameplayStart = false;             // a game is on screen
    float aspRatio = 0;                     // camera aspect at the last layout
    int rateCCount = 0;

    // --- game services ---
    bool loginSuccessful = false;
    int achScore = 0;
    int achStScore = 0;
    int achMathScore = 0;
    std::string leaderboardID = GPGSIds::leaderboard_zorvu_classic_leaderboard;
    std::string leaderboardStID = GPGSIds::leaderboard_zorvu_static_mode_leaderboard;
    std::string leaderboardMathID = GPGSIds::leaderboard_zorvu_math_mode_leaderboard;
    eng::SceneObject* ZorvuAchB = nullptr;  // (scene)

    // Where the offer is shown, and the size of a shape there.
    static constexpr float kOfferY = 0.5f;
    static constexpr float kOfferZ = 9.5f;
    static constexpr float kDisplayScale = 0.4f;
    static constexpr int kTemplateCount = 35;
    static constexpr int kRescueShape = 34;

    void Start() override;
    // The back key.
    void Update() override;
    bool Resting() const override { return true; }  // it only answers the back key

    // Recognition: CutCubes hands over the trace in CubesToCheck.
    void PreShapeCheck();
    void ShapeCheck();
    // A fresh offer of three; also a delayed call 0.5 s after the offer ran out.
    void FillMinos();
    // The fit check found nothing: the third shape gives way to the single-cube rescue.
    void SCheck();
    void OnerLimitSw();

    // Screens.
    void Starter();
    eng::Routine StartUI();
    // Every way into play, a new game or one taken up again, first clears what the last game
    // left on screen and stops the screens' routines, and ends by fading the home screen out
    // over the board and letting tracing start.
    void ClearForStart();
    eng::Routine FadeIntoPlay();
    void LvlEnd();
    void LvlComp();
    eng::Routine LvlEndUI();
    void LEndUI();
    void Rest();
    void SfxOnf();
    void RateCheck();
    void Rated();
    void PrefsDelete();
    void GoDrizzleFox();
    void CancelInv();
    void ClearInfoTxt();
    void Shake(int mpr);
    void CamColor();
    void BackToBlue();
    void Resize();
    eng::Routine CheckAspectRatio();

    // --- screens: the erase confirmation, the outside links, the camera's place ---
    eng::SceneObject* PrefsDeletePanel = nullptr;  // (scene) asks before PrefsDelete erases
    float camZ = 4.9f;      // (scene) the camera's place up the board, portrait layouts
    float wideCamZ = 5.7f;  // (scene) and wide ones, where the button leaves the bottom free
    // The options' erase control: shows the confirmation. PrefsDelete erases only while it is up.
    void PrefsDeleteAsk();
    void PrefsDeleteCancel();
    // A card's NEW GAME throws away the game waiting there, so it asks first; the answer
    // runs the new game or leaves everything as it was.
    eng::SceneObject* NewGameAsk = nullptr;  // (scene)
    void NewGameAskFor(std::function<void()> startNew);
    void NewGameConfirm();
    void NewGameCancel();
    // Outside pages (addresses in Links.h).
    void GoStorePage();
    void GoDeveloperPage();
    void GoSocialPage();
    void GoSocialPage2();

    // Game services.
    void GPlaygames();
    void CompPCheck();
    void UpAchCheck();
    void ZorvuAch();
    void AchUI();
    void PostScoreOnLeaderBoard();
    // A services screen is over the game; it takes the back key, as the platform's own would.
    bool ServiceScreenUp() const;

    // Puts template p on display at the slot position x (shared by every way of offering).
    void ShowTemplate(int p, float x);
    // The fixed first offer of the tutorial at the given slot positions.
    void TutorialOffer(float x0, float x1, float x2);

private:
    // A uniform pick in [lo, hi) that is not on display.
    int PickFree(int lo, int hi);
    ShapeRules::Draw Drawer();
    ShapeRules::Shown OnDisplayTest();
    void ReplaceSingle(int slot);
    void SfxPictures(bool atStart);

    BackKeyTable backKeys_;  // filled on the first press, when the scene is wired
    std::function<void()> newGamePending_;  // what NEW GAME starts once the player agrees
};
