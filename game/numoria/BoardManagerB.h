// The board controller of the number puzzle: the width x 9 grid of number cubes, the game in
// progress (mode, score, target, running sum, pressure counters), the touch tracking that
// selects cubes, and the routines after a cut: the gravity settle, the top check, the row rise,
// the next target, the time game's timer, the game ends and the revive. The cubes (CubeManB)
// and the screen controller (ShapeCheckerB) call into it; the scene builder sets its public
// scene values.
//
// Its methods are spread over a few sources by concern: BoardManagerB.cpp (scene start, modes,
// pool, tutorial), BoardManagerBSelection.cpp (touch, selection, cut, target draw) and
// BoardManagerBRising.cpp (settle, rise, timer, game ends, revive, empty-row collapse).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Routine.h"
#include "game/numoria/NumoriaSave.h"

namespace eng {
class Animation;
class Image;
class SceneObject;
class SoundSource;
class Text;
}  // namespace eng

class CubeManB;
class ShapeCheckerB;
class TileParentB;

class BoardManagerB : public eng::Component {
public:
    static constexpr int kRows = 9;
    static constexpr int kMaxColumns = 8;
    // Slots indexed [column][row]; column 0 at the left, row 0 at the bottom.
    using Column = std::array<eng::SceneObject*, kRows>;

    // ---- fields ----
    int width = 5;   // (scene) at least 5: a new row switches 5 cubes on first
    int height = 9;  // (scene) the rows to build; afterwards the fill level of the rise
    std::vector<eng::SceneObject*> blocks;  // (scene) width x 9 cubes, column by column, bottom first
    int blockToUse = 0;
    std::vector<Column> allBlocks;
    std::vector<eng::SceneObject*> CubesToCut;   // the selection, in the order it was made
    std::vector<eng::SceneObject*> BlacksToCut;  // scratch of the rise
    eng::ObjectTemplate ExpPart;                 // (scene) burst where a cube is cut
    std::vector<eng::SceneObject*> pooledParts;
    bool tetMode = false;
    bool classicFall = false;
    bool levelMode = false;
    bool timeMode = false;
    bool staticMode = false;
    bool side = false;  // new cubes fall from above instead of rising from below
    int Score = 0;
    int highScore = 0;
    int highScoreSt = 0;
    int lvlNum = 0;
    int lang = 0;  // 1 Turkish, 2 English
    int numberGoal = 0;
    int oldGoal = 0;
    int numberCurrent = 0;
    bool lowGoal = false;
    int tryin = 0;
    bool powAdded = false;
    float randmMultplier = 0;
    int oneLimit = 0;
    int relief = 0;
    int scoreFiveh = 0;
    int upCount = 0;
    int upCleared = 0;
    int nullCount = 0;
    bool checkAgain = false;
    bool canDraw = false;
    bool drawin = false;
    bool deletin = false;
    bool startTouch = false;
    bool gameOver = false;
    bool revieved = false;
    bool reviveCounting = false;
    bool revieving = false;
    bool lvlCompleted = false;
    int handed = 0;
    eng::Text* scoreTxt = nullptr;
    eng::Text* highSTxt = nullptr;
    eng::Text* highSClassicTxt = nullptr;
    eng::Text* highStTxt = nullptr;
    eng::Text* LvlsTxt = nullptr;
    eng::Text* curLvlTxt = nullptr;
    eng::Text* numberGoalTxt = nullptr;
    eng::Text* numberCurrentTxt = nullptr;
    eng::Text* tutoTxt = nullptr;
    eng::SceneObject* tutoButton = nullptr;
    eng::SceneObject* hand = nullptr;
    eng::SceneObject* handTwo = nullptr;
    eng::SceneObject* handThree = nullptr;
    eng::SceneObject* restButton = nullptr;
    eng::SceneObject* reviveButton = nullptr;
    eng::Image* reviveImg = nullptr;
    eng::Image* timeImg = nullptr;  // its parent is the timer panel
    eng::Animation* scoreTxtAnim = nullptr;
    eng::SoundSource* tickSound = nullptr;
    eng::SoundSource* matchSound = nullptr;
    eng::SoundSource* whipSound = nullptr;
    std::uint32_t cubeLayerMask = ~0u;  // (scene)
    std::vector<TileParentB*> TileParents;  // (scene) one per row
    ShapeCheckerB* sc = nullptr;            // (scene)

    // ---- engine hooks ----
    void Start() override;
    // The touch tracking.
    void Update() override;
    bool Resting() const override { return true; }  // it only follows the touch

    // ---- modes, pool, tutorial (BoardManagerB.cpp) ----
    void ClassicFallMode();
    void EndlessMode();
    void TimeModeStart();
    void LevelsMode();
    void StatcMode();
    void Restart();
    void SideChange();
    void PowAdd();
    eng::SceneObject* GetPooledPart();
    void Tuto();
    void EndTuto();

    // ---- selection, cut, target (BoardManagerBSelection.cpp) ----
    void AddCutCubes(eng::SceneObject* cube);
    void RemoveCutCubes();
    void CutCubes();
    void NoMacth();
    void CheckCutting();
    void NewGoal();
    void CheckLateCutting();
    // The running sum and the target after a selection changed.
    void ShowSelectionSum();

    // ---- settle, rise, timer, ends, revive (BoardManagerBRising.cpp) ----
    eng::Routine DecreaseRowCo();
    eng::Routine IncreaseFullRow();
    eng::Routine CountTimer();
    eng::Routine ReviveCountdown();
    void ReviveRequest();
    void Revive();
    eng::Routine PreDecreaseFullRow();
    eng::Routine DecreaseFullRow();

    // ---- the game in progress kept between launches (BoardManagerBSave.cpp) ----
    // From now on each turn's end is kept: a game is on screen, not under the home menu.
    void KeepGames() { keepsGame_ = true; }
    void SaveGame();
    void DiscardSave();
    void LoadSave();
    // Goes on with the kept game; false when there is none.
    bool ResumeGame();
    std::optional<int> SavedScore() const;
    const std::optional<numoriasave::SavedGame>& SavedGameNow() const { return saved_; }
    static const char* SaveSlot() { return "Numoria/game"; }

    // ---- helpers the sources and the player share ----
    static std::string SlotName(int c, int r);
    eng::SceneObject* SlotAt(int c, int r) const;
    CubeManB* CubeAt(int c, int r) const;
    bool On(int c, int r) const;
    // Puts obj into slot [c, r] and renames it after the slot.
    void PlaceInSlot(eng::SceneObject* obj, int c, int r);
    bool AnyCubeMoving() const;
    // The first column whose top-row cube is on, else -1.
    int TopColumn() const;
    // Whether the timer of the time game is running.
    bool TimerRunning() const;

private:
    // A plain classic start; a time game's start and restart keep the timer.
    void ClassicStart();
    // What is left of the last game's turn stops, and every cube stands on its slot.
    void HaltTurn();
    // Rows 0 to 8 off, then row 0 on: one fresh bottom row.
    void FreshBottomRow();
    void ShowTimerPanel(bool on);
    // A match stops what could still act on the board: the timer and a time-out's rise.
    void MatchFound();
    void PlayMatchAnim();
    void GameEnd(bool topEnd);
    void BestUpdate();
    void AlertTopRow();
    eng::Routine WaitForMoves();
    void RiseFromBelow();
    void FallFromAbove();
    void BurstAt(eng::Vec3 pos);

    numoriasave::SavedGame CaptureGame() const;
    void ApplyGame(const numoriasave::SavedGame& g);

    bool topEnded_ = false;  // the game ended with a cube in the top row: a revive may follow
    // Only the first lost game of a scene offers a revive; a reload brings the offer back.
    bool reviveOffered_ = false;
    bool keepsGame_ = false;
    std::optional<numoriasave::SavedGame> saved_;
    std::string saveBytes_;  // reused: a game is kept at the end of every turn
};
