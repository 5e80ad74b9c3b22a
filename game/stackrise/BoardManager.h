// The board controller of the block-shape puzzle: the 6 x 9 grid of cube objects, the game in
// progress (mode, score, counters), the effect pools, and the routines of the cut, the collapse
// chain, the rise, the game ends and the revive. The screen controller ShapeChecker and the
// cubes (CubeMan) call into it; the scene builder sets its public scene values.
//
// Its methods are spread over a few sources by concern: BoardManager.cpp (setup, modes, pools,
// scene switches), BoardManagerFitCheck.cpp (recognition entry and the fit check),
// BoardManagerCutting.cpp (cut and collapse chain), BoardManagerRising.cpp (rise, game ends,
// revive, mismatch), BoardManagerStages.cpp (stages, coins, power-up, review) and
// BoardManagerTutorial.cpp (the tutorial steps).
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"
#include "game/stackrise/CutSave.h"
#include "game/stackrise/GameSave.h"
#include "game/stackrise/ShapeRules.h"

namespace eng {
class SceneObject;
class Text;
class Image;
class Button;
class Animation;
class SoundSource;
class FadePanel;
class ReviewService;
class Prefs;
}  // namespace eng

class ShapeChecker;
class TileParent;
class CubeMan;

class BoardManager : public eng::Component {
public:
    static constexpr int kColumns = 6;
    static constexpr int kRows = 9;
    // Slots indexed [column][row]; column 0 at the left, row 0 at the bottom.
    using Grid = std::array<std::array<eng::SceneObject*, kRows>, kColumns>;

    // ---- fields, in the order the game declares them ----
    eng::ReviewService* _reviewManager = nullptr;
    bool tetMode = false;
    bool staticMode = false;
    bool eraseMode = false;  // (scene)
    int width = 6;           // (scene)
    int height = 9;          // (scene) 9 when the grid is built
    std::vector<eng::SceneObject*> blocks;  // (scene) the 54 cubes, column by column, bottom first
    Grid allBlocks{};
    std::vector<eng::SceneObject*> CubesToCut;
    std::vector<eng::SceneObject*> BlacksToCut;
    eng::ObjectTemplate ExpPart;    // (scene) burst at a cut cube; pooled
    eng::ObjectTemplate BExpPart;   // (scene) burst at a black cube turning plain
    eng::ObjectTemplate EffPart;    // (scene) sweep along an emptied row; pooled
    eng::ObjectTemplate ClEffPart;  // (scene) effect along an emptied column
    eng::Text* scoreTxt = nullptr;
    eng::Text* bestScoreTxt = nullptr;
    eng::Text* highSTxt = nullptr;
    eng::Text* highStTxt = nullptr;
    eng::Text* highSMathTxt = nullptr;
    // The game on the home screen's card (HomeSpot::Card): the scene MathLevel opens and the
    // best line highSMathTxt shows. Empty when no game took the card.
    std::string mathScene;
    std::function<std::string(const eng::Prefs&)> mathBest;
    eng::Text* curLvlTxt = nullptr;
    eng::Text* nxtLvlTxt = nullptr;
    eng::Text* LvlsTxt = nullptr;
    eng::Text* tutoTxt = nullptr;
    eng::Text* comboTxt = nullptr;
    eng::Text* plusAnimTxt = nullptr;
    eng::Text* endScoreTxt = nullptr;
    eng::Image* pwrImg = nullptr;
    eng::Image* pwrSliderImg = nullptr;
    eng::Button* pwrButton = nullptr;
    eng::Animation* pwrButtonAnim = nullptr;
    ShapeChecker* sc = nullptr;  // (scene)
    bool drawin = false;
    bool canDraw = false;
    int blackCount = 0;
    int powerupCount = 0;
    eng::Animation* scoreTxtAnim = nullptr;
    eng::Animation* plusAnimTxtAnim = nullptr;
    eng::SoundSource* tickSound = nullptr;
    eng::SoundSource* matchSound = nullptr;
    eng::SoundSource* whipSound = nullptr;
    eng::SoundSource* clearSound = nullptr;
    eng::SoundSource* clickSound = nullptr;
    int upCleared = 0;
    std::vector<int> achScores;  // (scene) score milestones
    eng::SceneObject* hand0 = nullptr;
    eng::SceneObject* hand0St = nullptr;
    eng::SceneObject* hand = nullptr;
    eng::SceneObject* hand2 = nullptr;
    eng::SceneObject* hand3 = nullptr;
    eng::SceneObject* nomTuto = nullptr;
    std::vector<TileParent*> TileParents;  // (scene) one floor row per board row
    std::vector<eng::SceneObject*> pooledParts;
    std::vector<eng::SceneObject*> pooledEffectParts;
    std::vector<eng::SceneObject*> pooledCoinDrops;
    eng::SceneObject* arrows = nullptr;
    eng::SceneObject* pwrHand = nullptr;
    eng::SceneObject* reviveButton = nullptr;
    eng::SceneObject* restButton = nullptr;
    eng::SceneObject* reviveCaption = nullptr;  // caption of the revive offer
    eng::Image* reviveImg = nullptr;
    eng::FadePanel* mathPanel = nullptr;
    int Score = 0;
    bool rowPwrActivated = false;
    bool gravityPowered = false;
    bool tutoing = false;
    bool revieving = false;
    bool nightMode = false;
    int tutoed = 0;
    std::vector<eng::Image*> menuImages;  // (scene)
    eng::SceneObject* handCl = nullptr;
    eng::Color cubeStColor{1, 1, 1, 1};  // (scene)
    eng::Color sliderBGColor{};          // (scene)
    eng::Color sliderGlowColor{};        // (scene)
    eng::Image* sliderBGImage = nullptr;
    eng::ObjectTemplate coinDropPref;  // (scene) the coin; pooled
    eng::Ease moveEase = eng::Ease::QuadInOut;  // (scene)
    int stage = 0;
    bool rowPwr = false;  // the armed row power-up still waits for the cube that picks its row
    bool gameplayStarted = false;
    bool powAdded = false;
    int handed = 0;
    bool lvlCompleted = false;
    bool levelMode = false;
    int lvlNum = 0;  // (scene) never loaded from storage
    int scoreFiveh = 0;
    int highScore = 0;
    int highScoreSt = 0;
    int nextScore = 0;
    int upAch = 0;
    int upCount = 0;
    int comboCounter = 0;
    float effectZ = 0;
    bool revieved = false;
    int noMatchCounter = 0;
    bool reviveCounting = false;
    bool glowing = false;
    bool gameOver = false;

    // (scene) where a coin flies to: the stage bar's place over the board, in world units.
    eng::Vec3 coinTarget{2.5f, 1.0f, 11.5f};

    // ---- engine hooks ----
    void Start() override;

    // ---- setup, modes, pools, scene switches (BoardManager.cpp) ----
    // Home-screen controls, Restart and the first launch.
    void EndlessMode();
    void StatcMode();
    void LevelsMode();
    void StartingSet();
    // Rebuilds the neighbour list of every switched-on cube; after any layout change.
    void NeighboursFill();
    eng::SceneObject* GetPooledPart();
    eng::SceneObject* GetPooledEffectPart();
    eng::SceneObject* GetPooledCoinDrops();
    // The game-to-home transition: tracing off, every cube cleared and switched off.
    void StopSession();
    // The end screen's restart: a new game in the current mode.
    void Restart();
    void nightModeSwitch();
    void LoadBlacks();
    void LoadInfinite();
    void MathLevel();
    eng::Routine StartMathLevel();
    // A cube joins the trace in progress (called by the cube).
    void AddCutCubes(eng::SceneObject* cube);

    // ---- recognition and the fit check (BoardManagerFitCheck.cpp) ----
    // Release of a trace: hands the traced cubes to the recognition.
    void CutCubes();
    // The fit check; it goes on from the scan state it finds, reset at the end of each chain.
    void BoardCubes();
    // A fit check from the first offered shape, as the end of a chain runs it.
    void FreshFitCheck() {
        ResetScanState();
        BoardCubes();
    }
    // The board as the fit search sees it, up to the given number of rows: the cubes a shape
    // may be traced over (on, not black, not already in the trace). The fit check and the
    // autoplayer both ask it.
    ShapeRules::FitGrid TraceableGrid(int rows) const;
    void NameCheck();

    // ---- the cut and the collapse chain (BoardManagerCutting.cpp) ----
    // Recognition on a match: starts CheckCutting.
    void CCutting();
    eng::Routine CheckCutting();
    eng::Routine PreDecreaseFullRow();
    eng::Routine PreDecreaseFullColumn();
    eng::Routine DecreaseFullRow();
    eng::Routine DecreaseFullColumn();
    eng::Routine DecreaseRowCo();
    eng::Routine TileEffect(int i);
    eng::Routine ColumnEffect(int i);
    void BlackCheck();
    void AutoFill();
    void RefillBoard();
    void CheckLateCutting();

    // ---- rise, game ends, revive, mismatch (BoardManagerRising.cpp) ----
    eng::Routine IncreaseFullRow();
    // The two game ends: nothing fits any more (fit check), a cube stands in the top row.
    void NoFitEnd();
    void TopEnd();
    eng::Routine AlertSounds();
    eng::Routine ReviveCountdown();
    void ReviveRequest();
    void GrantReward();
    void Revive();
    void ContinueEnd();
    // A trace matched no offered shape: undo it.
    void NoMacth();
    void NoMacthTuto();

    // ---- stages, coins, power-up, review (BoardManagerStages.cpp) ----
    // A cut cube sends a coin from pos to the stage bar.
    void MoveDrop(eng::Vec3 pos);
    // The coin landed: the bar grows by 5 and the glow (with its stage check) starts.
    void CoinArrival(eng::SceneObject* coin);
    void GlowBack();
    void GlowEnd();
    void StageAdd();
    // Where the coins fly: the world point under the stage bar, else coinTarget.
    eng::Vec3 StageBarPoint();
    void RowPowerupAdd();
    // The power-up button; ignored while a turn is still running.
    void RowPowerupActivate();
    // The cube tapped while the row power-up was armed.
    void rowPowFinish();
    void DePwr();
    void PowAdd();
    eng::Routine StartTheReview();
    void ShowTheReview();

    // ---- the tutorial (BoardManagerTutorial.cpp) ----
    void TutoN();
    void Tuto();
    void Hand2();
    void Hand3();
    void EndTuto();
    // Leaving play mid-tutorial: drops its pending steps and clears the caption and hands, so
    // a later game without the tutorial shows none of them.
    void StopTuto();
    void PwrTuto();

    // ---- the game in progress, kept between launches (BoardManagerSave.cpp) ----
    // The score of this scene's saved game of that mode, when there is one (its home card).
    std::optional<int> SavedScore(gamesave::Mode mode) const;
    const std::optional<gamesave::SavedGame>& SavedGameOf(gamesave::Mode mode) const;
    // The card of a mode with a saved game: the board, the offer and the counters come back
    // as the last turn left them and play goes on. False when there is none to go on with.
    bool ResumeGame(gamesave::Mode mode);
    // The end of a turn: the game on screen is stored, replacing the last turn's.
    void SaveGame();
    // A new game of the mode, or the end of the game: its save goes.
    void DiscardSave(gamesave::Mode mode);
    // The game on screen as a save would hold it.
    gamesave::SavedGame CaptureGame() const;
    // Coins on their way to the stage bar.
    int CoinsInFlight() const;
    // The mode of the game on the board, as its save is filed.
    gamesave::Mode PlayedMode() const;

    // ---- small helpers shared by the sources ----
    CubeMan* CubeAt(int c, int r) const;
    static std::string SlotName(int c, int r);
    // Puts obj into slot [c, r] and renames it after the slot.
    void PlaceInSlot(eng::SceneObject* obj, int c, int r);
    // Stage or level bar maximum for the current mode (StartingSet, LevelsMode).
    static float RisingBarMax(int stage);
    // A bar number as the captions print it: no decimals when whole ("0/80").
    static std::string BarNumber(float v);
    // The score line: Score, and "+" upCleared while a combo is active.
    void UpdateScoreLine();
    // The score-milestone step that follows every change of Score.
    void MilestoneCheck();
    bool AnyCubeMoving(int columns, int rows) const;
    // A power mark fired during the last collapse scan, so the scan runs once more.
    bool RescanPending() const { return checkAgain; }

private:
    // ---- working state of a turn, never saved ----
    // The fit check's walk: the offered shape tried, the shapes found not to fit, the step
    // index and the current and next point.
    int counter = 0, minoCount = 0, dx = 0, dz = 0, checkx = 0, checkz = 0, noPosMino = 0;
    // Run of cells that cannot anchor a shape (fit check), or of empty slots (collapse scans).
    int nullCount = 0;
    bool checkAgain = false;  // a power mark fired during a collapse scan; scan again
    bool cPowered = false;    // a column-marked cube was cut this turn
    int startingRows = 0;     // the top row filled when a rising-mode game is laid out

    // True while a rise moves the rows; a fit check asked for meanwhile (the rescue's) waits
    // for the one the rise ends with, so no trace or second chain runs over moving cubes.
    bool RiseMoving() const;
    bool riseMoving_ = false;

    // The saves of this scene, one per mode, as the store holds them.
    std::array<std::optional<gamesave::SavedGame>, gamesave::kModeCount> saves_{};
    std::vector<eng::SceneObject*> flyingCoins_;
    // Kept between saves, so that the save at the end of a turn allocates nothing once warm.
    std::array<std::string, gamesave::kModeCount> saveSlots_;
    std::string saveBytes_;
    const std::string& SaveSlot(gamesave::Mode mode);
    // Reads this scene's saves at its start; one that cannot be played on is dropped with a warning.
    void LoadSaves();
    void ApplyGame(const gamesave::SavedGame& g);
    // ApplyGame's steps, in the order it takes them.
    void ResetForSavedGame(const gamesave::SavedGame& g);
    void ApplyProgress(const gamesave::SavedGame& g);
    void ApplyBoard(const gamesave::SavedGame& g);
    void ApplyScore(const gamesave::SavedGame& g);
    void ApplyPower(const gamesave::SavedGame& g);
    void ApplyTutorial(const gamesave::SavedGame& g);
    void ApplyOffer(const gamesave::SavedGame& g);
    void ReplayInFlight(const gamesave::SavedGame& g);
    eng::Routine ResumeUI();
    // Tracing comes back at the end of a turn, and the game is kept.
    void AllowTracing();

    // The turn kept from the moment its cut is accepted (BoardManagerCut.cpp): the game as the
    // trace ended and the trace's cubes, which a resumed game plays out again.
    std::optional<gamesave::SavedGame> tracedGame_;
    std::vector<gamesave::Cell> tracedCells_;
    // The stored cut of each mode's save, empty when its record holds none.
    std::array<std::vector<gamesave::Cell>, gamesave::kModeCount> cuts_{};
    std::array<std::string, gamesave::kModeCount> cutSlots_;
    std::string cutBytes_;
    const std::string& CutSlot(gamesave::Mode mode);
    void KeepTrace();
    void SaveAcceptedCut();
    void DropCut(gamesave::Mode mode);
    void LoadCuts();
    void PlayOutCut();
    // What the tutorial shows at its current step, for a game that resumes in it.
    void ShowTutorialStep();
    // The hint after three misses in a row.
    void ShowMissHint();

    void BurstAt(eng::Vec3 pos);
    void BlackBurstAt(eng::Vec3 pos);
    void CollapsePoints();
    void BlastRowCubes(int row);
    void BlastColumnCubes(int column);
    // The collapse scans walk the board along rows or along columns.
    enum class Axis { Rows, Columns };
    int Lines(Axis a) const;
    int LineLength(Axis a) const;
    eng::SceneObject* SlotAlong(Axis a, int line, int k) const;
    void LineEffect(Axis a, int line);
    // Starts the effect of every line that is all empty; true when there was one.
    bool ShowEmptyLines(Axis a);
    void BlastLine(Axis a, int line);
    void FireMark(bool& mark);
    eng::Routine CollapseEmptyLines(Axis a);
    eng::Routine CollapseRow(int i);
    eng::Routine CollapseColumn(int i);
    eng::Routine ComboStep();
    void SetEndPanelSprite(const char* sprite);
    void GameEndCommon();
    // Switches every slot off for a fresh layout, dropping marks left from the last game.
    void ClearBoardForLayout();
    // A mode's per-game reset and opening board; the tutorial runs only when it is due.
    void RisingSetUp(bool tutorialDue);
    void StaticSetUp(bool tutorialDue);
    // Stores a rising-mode score above the best; the stage completion and the end of the
    // chain that completed it both ask, as the chain may score after the completion.
    void StageBest();
    // Stops what is left of the last game's turn and puts every cube back on its slot.
    void HaltTurn();
    void SetBarMax(float max);
    void ResetScanState();

    // A scene reference may be left unset in a stripped-down scene; this skips a missing one.
    static void ReplayAnim(eng::Animation* a);
};
