/*
 * Builds the grid from the scene's cube list, starts a game in one of the modes and takes the
 * board down again. Each mode entry drops its own save, then runs a set-up that clears the board,
 * resets the per-game state, switches cubes on and links neighbours. The mode flags steer
 * StartingSet, so they are set before it. Slots may hold switched-off cubes, and height may be
 * less than the grid's nine rows, so code that must reach the whole board raises height first or
 * uses kRows.
 */
#include "game/stackrise/BoardManager.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <vector>
#include <cmath>
#include <cstdio>

#include "engine/anim/Animation.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/common/SceneOps.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/StackriseRules.h"
#include "game/stackrise/TileParent.h"

using namespace sceneops;

namespace {
constexpr eng::Color kMenuNight = eng::Color::Rgb255(15, 88, 147);
constexpr eng::Color kMenuDay = eng::Color::Rgb255(62, 140, 214);
}  // namespace

// ---- small helpers ----

void BoardManager::ReplayAnim(eng::Animation* a) {
    if (!a || a->clips.empty()) return;
    // An animation that names no automatic clip replays its first one; the test above ensures
    // there is one.
    const std::string clip = a->playAutomatically.empty() ? a->clips.front().name : a->playAutomatically;
    a->Stop();
    a->Play(clip, 1, 0);
}

std::string BoardManager::SlotName(int c, int r) { return "(" + std::to_string(c) + ", " + std::to_string(r) + ")"; }

// The indices are not checked here, so callers must stay inside the grid. A switched-off cube is
// still returned; null means an empty slot or an object without a CubeMan.
CubeMan* BoardManager::CubeAt(int c, int r) const {
    eng::SceneObject* o = allBlocks[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
    return o ? o->GetComponent<CubeMan>() : nullptr;
}

// Neither moves the object nor clears the slot it came from. A caller shifting cubes has to do
// both, or the object stands in two slots.
void BoardManager::PlaceInSlot(eng::SceneObject* obj, int c, int r) {
    allBlocks[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = obj;
    obj->name = SlotName(c, r);
}

// Stage 0 gives 80 and stage 9 gives 260; stage 10 gives 280, and from there each stage adds 10,
// so stage 11 gives 290.
float BoardManager::RisingBarMax(int s) { return s <= 9 ? 80.0f + 20.0f * s : 180.0f + 10.0f * s; }

std::string BoardManager::BarNumber(float v) {
    // Whole values skip %g, which would print 1000000 as 1e+06. A value such as 112.5 goes through
    // it and keeps its decimals.
    if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

void BoardManager::SetBarMax(float max) {
    if (!sc || !sc->ProgressSlider) return;
    sc->ProgressSlider->SetMaxValue(max);
}

void BoardManager::UpdateScoreLine() {
    SetText(scoreTxt, StackriseRules::ScoreLine(Score, upCleared));
}

void BoardManager::MilestoneCheck() {
    const StackriseRules::Milestone m = StackriseRules::MilestoneAfter(Score, achScores, nextScore);
    if (!m.reached) return;
    nextScore = m.nextScore;
    // Only a rising game outside the levels passes its score on, and only when it beats the best
    // score held in highScore.
    if (tetMode && !levelMode && Score > highScore && sc) sc->achScore = Score;
}

bool BoardManager::AnyCubeMoving(int columns, int rows) const {
    // The caller chooses how much of the grid to search; switched-off cubes count too if their
    // flag is set.
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            if (CubeMan* cube = CubeAt(c, r); cube && cube->decreasing) return true;
    return false;
}

// Clears only the counts of the scan; the shape index and the points of the fit check's walk stay
// as they are.
void BoardManager::ResetScanState() {
    minoCount = 0;
    noPosMino = 0;
    nullCount = 0;
}

// ---- scene start ----

void BoardManager::Start() {
    // Transparent sprites sort along z, as the board is seen from above.
    scene().System<eng::RenderSettings>().sortAxis = eng::Vec3(0, 0, 1);
    engine().targetFrameRate = 30;

    assert(width <= kColumns && height <= kRows && "the board is at most 6 x 9");
    assert(static_cast<int>(blocks.size()) >= width * height && "the scene lists one cube per slot");
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            // Asserts vanish in a release build, so a short list ends the filling here and the
            // remaining slots stay null.
            if (blocks.empty()) break;
            eng::SceneObject* obj = blocks.front();
            // Taking from the front uses the list up column by column: with nine rows, the tenth
            // cube lands in slot (1, 0).
            blocks.erase(blocks.begin());
            PlaceInSlot(obj, c, r);
            obj->transform.localPosition = eng::Vec3(static_cast<float>(c), 0.0f, static_cast<float>(r));
        }
    }

    highScore = prefs().GetInt(PrefKeys::HighScore);
    stage = prefs().GetInt(PrefKeys::Stage);
    SetText(highSTxt, "Stage\n" + std::to_string(stage + 1));
    highScoreSt = prefs().GetInt(PrefKeys::HighScoreSt);
    SetText(highStTxt, "Best\n" + std::to_string(highScoreSt));
    // Calling an empty std::function throws, so the line is left alone when no game supplied one.
    if (mathBest) SetText(highSMathTxt, mathBest(prefs()));
    upAch = prefs().GetInt(PrefKeys::upAch);

    eng::FillPool(scene(), pooledParts, ExpPart, 5);
    eng::FillPool(scene(), pooledEffectParts, EffPart, 5);
    eng::FillPool(scene(), pooledCoinDrops, coinDropPref, 9);

    // A game left in progress (a kill, a closed window) waits on the home screen, even on
    // what would otherwise be a first launch.
    LoadSaves();
    const bool saved = std::any_of(saves_.begin(), saves_.end(), [](const auto& s) { return s.has_value(); });
    // A first launch is one with no static best, no stage passed and no save; it skips the home
    // screen and goes straight into a rising game.
    if (highScoreSt > 0 || stage > 0 || saved) {
        if (sc) ShowOf(sc->homeUI, true);
    } else {
        EndlessMode();
        if (sc) sc->Starter();
    }
    Show(reviveCaption, true);
}

// ---- modes ----

void BoardManager::HaltTurn() {
    // A game left or replaced while its turn still runs (the end screen comes up over a
    // collapse still settling): the chain and the cubes' moves stop, and every cube stands on
    // its slot again, so nothing of the old turn acts on the next game's board.
    for (const char* routine : {"CheckCutting", "PreDecreaseFullRow", "PreDecreaseFullColumn", "DecreaseFullRow",
                                "DecreaseFullColumn", "DecreaseRowCo", "IncreaseFullRow", "ReviveCountdown"})
        StopRoutine(routine);
    for (const char* call : {"CheckCutting", "AutoFill", "BoardCubes"}) CancelInvoke(call);
    riseMoving_ = false;
    reviveCounting = false;
    checkAgain = false;
    CubesToCut.clear();
    BlacksToCut.clear();

    // A collapse stopped halfway has shifted some slots but not yet put the emptied row back
    // on top: one cube sits in two slots and another in none. Each slot gets a cube of its own.
    std::vector<eng::SceneObject*> unplaced;
    // Collects this board's living cubes that no slot points to; they are the spares for slots
    // that share a cube.
    for (eng::Component* c : scene().ComponentsOf<CubeMan>()) {
        auto* cube = static_cast<CubeMan*>(c);
        if (cube->BM != this || cube->gameObject().destroyed()) continue;
        bool placed = false;
        for (const auto& column : allBlocks)
            for (const eng::SceneObject* o : column) placed = placed || o == &cube->gameObject();
        if (!placed) unplaced.push_back(&cube->gameObject());
    }
    std::vector<const eng::SceneObject*> seen;
    // Runs over the full grid rather than width and height, as a rising game may use fewer rows
    // than hold cubes.
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            eng::SceneObject* o = allBlocks[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            const bool twice = o && std::find(seen.begin(), seen.end(), o) != seen.end();
            // The first slot found keeps the cube and a later one takes a spare. If row 2 was
            // emptied and the cube of row 3 already stored there, that cube stays in row 2 and the
            // spare goes to row 3.
            if (twice && !unplaced.empty()) {
                o = unplaced.back();
                unplaced.pop_back();
            }
            if (!o) continue;
            seen.push_back(o);
            PlaceInSlot(o, c, r);
            if (CubeMan* cube = o->GetComponent<CubeMan>()) {
                // These moves run as routines on the cube itself, so stopping the board's own
                // routines does not end them.
                for (const char* move : {"DecreaseBlockRow", "DecreaseBlockColumn", "IncreaseBlockRow"})
                    cube->StopRoutine(move);
                // AnyCubeMoving reads this flag, so a stopped move must not leave it set.
                cube->decreasing = false;
            }
            o->transform.localPosition = eng::Vec3(static_cast<float>(c), 0.0f, static_cast<float>(r));
        }
    }
}

// Callers set height to kRows first; with the 3 a rising game starts with, cubes in the rows above
// would keep their marks and stay on.
void BoardManager::ClearBoardForLayout() {
    HaltTurn();
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            CubeMan* cube = CubeAt(c, r);
            if (!cube) continue;
            // A switched-off cube keeps its marks for the scans; a new game must not inherit them.
            cube->rowPow = cube->columnPow = cube->gravityPow = false;
            cube->BlackBlock = cube->DoubleBlock = cube->drawed = false;
            cube->gameObject().SetActive(false);
        }
    }
}

void BoardManager::EndlessMode() {
    // Leaves before the save is dropped, so a refused start costs the player nothing.
    if (sc && sc->goin) return;
    DiscardSave(gamesave::Mode::Rising);
    RisingSetUp(true);
    if (sc) sc->onerLimit = eraseMode ? 4 : 7;
}

void BoardManager::RisingSetUp(bool tutorialDue) {
    // StartingSet picks the bar maximum, the gravity setting and the stage by these two flags, so
    // they come first.
    tetMode = true;
    staticMode = false;
    StartingSet();

    height = kRows;
    ClearBoardForLayout();
    // The loop below includes this row: stage 0 fills rows 0 to 2, stage 1 rows 0 to 3, and from
    // stage 2 on rows 0 to 4. It reads stage after StartingSet has loaded it.
    startingRows = stage < 3 ? stage + 2 : 4;
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r <= startingRows && r < height; ++r) {
            CubeMan* cube = CubeAt(c, r);
            cube->gameObject().SetActive(true);
            cube->ReSpawn();
        }
    }
    // Must run while height is still nine. After the next line it would stop at row 2 and leave
    // the cubes laid out in rows 3 and 4 without fresh neighbour lists.
    NeighboursFill();
    height = 3;

    if (stage > 0 || tutoing || !tutorialDue) {
        ShowOf(pwrButton, true);
        SetText(bestScoreTxt, "Best " + std::to_string(highScore));
    } else {
        CancelInvoke();
        handed = 1;
        TutoN();
        SetText(bestScoreTxt, "");
    }
}

void BoardManager::StatcMode() {
    if (sc && sc->goin) return;
    DiscardSave(gamesave::Mode::Static);
    StaticSetUp(true);
    if (sc) sc->onerLimit = 5;
}

void BoardManager::StaticSetUp(bool tutorialDue) {
    ShowOf(pwrButton, true);
    height = kRows;
    ClearBoardForLayout();
    // Both flags change before StartingSet; with tetMode left on from a rising game, it would take
    // the rising branch.
    tetMode = false;
    staticMode = true;
    StartingSet();

    // Before the cubes are rolled: they read whether the tutorial runs.
    if (highScoreSt > 0 || tutoing || !tutorialDue) {
        ShowOf(pwrButton, true);
        SetText(bestScoreTxt, "Best " + std::to_string(highScoreSt));
    } else {
        CancelInvoke();
        handed = 1;
        TutoN();
        SetText(bestScoreTxt, "");
    }
    // Every slot is switched on, and height stays at nine for the whole layout, unlike the rising
    // set-up.
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            CubeMan* cube = CubeAt(c, r);
            cube->gameObject().SetActive(true);
            cube->ReSpawn();
        }
    }
    NeighboursFill();
}

void BoardManager::LevelsMode() {
    if (sc && sc->goin) return;
    DiscardSave(gamesave::Mode::Levels);
    // A level is played on the board of the mode the last game ran in, rising when none did;
    // the tutorial has no level of its own, and the level's bar and labels come on top.
    if (staticMode)
        StaticSetUp(false);
    else
        RisingSetUp(false);
    // StartingSet clears this flag and shows the score, so the level's changes have to follow the
    // set-up.
    levelMode = true;
    ShowOf(scoreTxt, false);
    SetText(bestScoreTxt, "");
    if (sc) ShowOf(sc->ProgressSlider, true);
    SetText(curLvlTxt, std::to_string(lvlNum));
    SetText(nxtLvlTxt, std::to_string(lvlNum + 1));
    // Level 4 gives 80, level 5 gives 75, level 9 gives 135, and from level 10 the maximum stays
    // at 150. Levels below 10 leave onerLimit as it stands.
    if (lvlNum <= 4) {
        SetBarMax(lvlNum * 20.0f);
    } else if (lvlNum <= 9) {
        SetBarMax(lvlNum * 15.0f);
    } else {
        SetBarMax(150.0f);
        if (sc) sc->onerLimit = lvlNum < 15 ? 4 : 13;
    }
}

// Expects tetMode and staticMode to be set already. It leaves the grid alone, so the caller clears
// and fills the board.
void BoardManager::StartingSet() {
    canDraw = true;
    // A trace the last game cut short (its stage completed under the finger) must not join
    // the first trace of this one.
    CubesToCut.clear();
    drawin = false;
    gameOver = false;
    lvlCompleted = false;
    if (sc && sc->ProgressSlider) sc->ProgressSlider->SetValue(0);
    blackCount = 0;
    powerupCount = 0;
    if (sc) sc->CamColor();
    levelMode = false;

    ShowOf(scoreTxt, true);
    Score = 0;
    scoreFiveh = 250;
    SetText(scoreTxt, "0");
    nextScore = 0;

    ShowOf(pwrButton, true);
    DePwr();
    upCount = 0;
    upCleared = 0;
    Show(arrows, false);
    rowPwr = false;
    rowPwrActivated = false;
    revieved = false;

    // Static games keep this 100 and show stage 1, as stage is zeroed in memory only; the next
    // rising game loads the stored value again.
    float barMax = 100.0f;
    if (tetMode) {
        gravityPowered = true;
        stage = prefs().GetInt(PrefKeys::Stage);
        barMax = RisingBarMax(stage);
    } else if (staticMode) {
        gravityPowered = false;
        stage = 0;
    }
    SetBarMax(barMax);

    SetText(curLvlTxt, "Stage " + std::to_string(stage + 1));
    SetText(nxtLvlTxt, "0/" + BarNumber(barMax));

    gameplayStarted = false;
    if (reviveImg) reviveImg->fillAmount = 1;
    Show(reviveButton, true);
    Show(restButton, false);
    // A tutorial has to begin after this reset, as the set-ups do with TutoN; begun earlier, its
    // flag would be lost here.
    tutoing = false;
}

// ---- neighbours and pools ----

void BoardManager::NeighboursFill() {
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            eng::SceneObject* o = allBlocks[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            // Only the cube in the middle has to be on. Its list may still hold switched-off or
            // null neighbours, so readers must test each entry; a switched-off cube keeps its old
            // list.
            if (!o || !o->activeSelf()) continue;
            auto* cube = o->GetComponent<CubeMan>();
            if (!cube) continue;
            auto& n = cube->Neighbours;
            n.clear();
            // The bounds are those of the full 6 x 9 board, whatever height is in use.
            if (c > 0) n.push_back(allBlocks[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r)]);
            // The order is left, right, below, above. Slot (0, 0) gets just (1, 0) and (0, 1), and
            // with a height of 3 a cube in row 2 still lists the slot in row 3.
            if (c <= 4) n.push_back(allBlocks[static_cast<std::size_t>(c + 1)][static_cast<std::size_t>(r)]);
            if (r > 0) n.push_back(allBlocks[static_cast<std::size_t>(c)][static_cast<std::size_t>(r - 1)]);
            if (r <= 7) n.push_back(allBlocks[static_cast<std::size_t>(c)][static_cast<std::size_t>(r + 1)]);
        }
    }
}

eng::SceneObject* BoardManager::GetPooledPart() { return eng::GetPooled(scene(), pooledParts, ExpPart); }

eng::SceneObject* BoardManager::GetPooledEffectPart() {
    return eng::GetPooled(scene(), pooledEffectParts, EffPart);
}

eng::SceneObject* BoardManager::GetPooledCoinDrops() {
    return eng::GetPooled(scene(), pooledCoinDrops, coinDropPref);
}

void BoardManager::BurstAt(eng::Vec3 pos) {
    if (eng::SceneObject* burst = GetPooledPart()) {
        // Moved before it is switched on, so a reused burst does not appear at its previous place.
        burst->transform.SetPosition(pos);
        burst->SetActive(true);
    }
}

void BoardManager::BlackBurstAt(eng::Vec3 pos) {
    // Not pooled, unlike BurstAt: each call instantiates a new object from the template.
    if (eng::SceneObject* burst = scene().Instantiate(BExpPart)) {
        burst->transform.SetPosition(pos);
        burst->SetActive(true);
    }
}

// ---- stop, restart, night mode ----

void BoardManager::StopSession() {
    canDraw = false;
    rowPwr = false;
    rowPwrActivated = false;
    Show(handCl, false);
    StopTuto();
    // Comes before the loop, since a collapse stopped halfway can leave one cube in two slots and
    // another in none, where SetFalse would miss it.
    HaltTurn();
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r)
            if (CubeMan* cube = CubeAt(c, r)) cube->SetFalse();
}

void BoardManager::Restart() {
    // Tested first, because a level game also has tetMode or staticMode set and would otherwise
    // restart as a plain game.
    if (levelMode) {
        if (sc && sc->ProgressSlider) sc->ProgressSlider->SetValue(0);
        LevelsMode();
    } else if (tetMode) {
        EndlessMode();
    } else if (staticMode) {
        StatcMode();
    }
}

void BoardManager::nightModeSwitch() {
    // Flipped first, so the images below take the colour of the new state.
    nightMode = !nightMode;
    for (TileParent* row : TileParents)
        if (row) row->NightModeSw();
    for (eng::Image* img : menuImages)
        if (img) img->color = nightMode ? kMenuNight : kMenuDay;
}

// ---- leaving the scene ----

void BoardManager::LoadBlacks() { engine().LoadScene("BlockCutErase"); }

void BoardManager::LoadInfinite() {
    // Loading the running scene again sets the board up afresh through Start; nothing is saved
    // here first.
    const std::string running = engine().activeSceneName();
    engine().LoadScene(running);
}

void BoardManager::MathLevel() {
    if (mathScene.empty()) return;  // no game took the home card
    if (sc) sc->CancelInv();
    StartRoutine("StartMathLevel", StartMathLevel());
}

eng::Routine BoardManager::StartMathLevel() {
    if (mathPanel) {
        mathPanel->gameObject().SetActive(true);
        // The fade adds 4 per second, about a quarter of a second from zero. At 30 frames a second
        // the eighth step reaches about 1.07, which is why alpha is set to exactly 1 afterwards.
        while (mathPanel->alpha < 0.98f) {
            mathPanel->alpha += 4.0f * DeltaTime();
            co_await eng::NextFrame();
        }
        mathPanel->alpha = 1;
    }
    // Without a panel there is no fade and the scene loads at once.
    engine().LoadScene(mathScene);
}

// ---- tracing ----

void BoardManager::AddCutCubes(eng::SceneObject* cube) {
    // Cubes are kept in the order they were traced. A repeated cube is not filtered out here, so
    // the calling cube must see to that.
    CubesToCut.push_back(cube);
    PlaySound(tickSound);
    gameplayStarted = true;
}
