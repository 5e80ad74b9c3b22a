/*
 * Runs a single cube: its number, its part in the selection and its slides between slots. A touch
 * reaches OnEnter, which changes the board's running sum and then hands over to CutCubes or
 * RemoveCutCubes, where the sum is compared with the target. The flags drawin and deletin live on
 * the board and are shared by its cubes, so one stroke either picks or unpicks. Slides share
 * decNum, targPosition and decreasing, and the board waits on decreasing before it goes on.
 */
#include "game/numoria/CubeManB.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/common/StraightMove.h"
#include "game/numoria/BoardManagerB.h"
#include "game/numoria/NumoriaRules.h"

namespace {

constexpr const char* kMoves[3] = {"DecreaseRow", "IncreaseRow", "DecreaseColumn"};

}  // namespace

eng::SpriteRenderer* CubeManB::Picture() {
    if (!mr) mr = gameObject().GetComponentInChildren<eng::SpriteRenderer>(true);
    return mr;
}

void CubeManB::SetColor(const eng::Color& c) {
    if (auto* p = Picture()) p->color = c;
}

eng::Color CubeManB::RestingTint() const { return drawed ? highlColor : kWhite; }

void CubeManB::DrawNumber(int bound) {
    maxNum = bound;
    // One index gives both picture and number, so they cannot disagree: k = 2 shows num3 and gives
    // 3. The bound must not exceed the five pictures.
    const int k = random().Range(0, maxNum);
    if (auto* p = Picture()) p->sprite = cubeSprites[static_cast<std::size_t>(k)];
    number = k + 1;
}

void CubeManB::OnEnable() {
    SetColor(kWhite);
    drawed = false;
    DrawNumber(BM ? NumoriaRules::MaxNum(BM->oneLimit, BM->levelMode) : 5);
}

void CubeManB::OnEnter() {
    if (BlackBlock) {
        BM->CutCubes();
        return;
    }
    if (drawed) {
        // OnEnter comes each frame the finger rests here, so a cube just picked would be unpicked
        // at once. drawin blocks that until the finger lifts.
        if (BM->drawin) return;
        BM->drawin = false;
        BM->deletin = true;
        // Cleared before RemoveCutCubes, which drops from the selection the cubes whose drawed is
        // false.
        drawed = false;
        BM->numberCurrent -= number;
        BM->ShowSelectionSum();
        BackToOrj();
        BM->RemoveCutCubes();
        return;
    }
    if (BM->deletin) return;
    BM->drawin = true;
    BM->deletin = false;
    drawed = true;
    BM->AddCutCubes(&gameObject());
    BM->numberCurrent += number;
    BM->ShowSelectionSum();
    SetColor(highlColor);
    BM->CutCubes();
}

void CubeManB::OnUp() {
    if (BlackBlock || !BM->canDraw) return;
    BM->drawin = false;
    BM->deletin = false;
}

void CubeManB::BackToOrj() {
    BlackBlock = false;
    drawed = false;
    SetColor(kWhite);
}

void CubeManB::StartMove(const char* name, eng::Routine move) {
    // All three are stopped, not just the one of the same name, because two running moves would
    // fight over the same target and flag.
    for (const char* m : kMoves) StopRoutine(m);
    StartRoutine(name, std::move(move));
}

void CubeManB::DecreaseBlockRow(int dNum) {
    decNum = dNum;
    StartMove("DecreaseRow", DecreaseRow());
}

void CubeManB::IncreaseBlockRow(int dNum) {
    decNum = dNum;
    StartMove("IncreaseRow", IncreaseRow());
}

void CubeManB::DecreaseBlockColumn(int dNum) {
    decNum = dNum;
    StartMove("DecreaseColumn", DecreaseColumn());
}

eng::Routine CubeManB::DecreaseRow() { return Move(2, -1, 7, 0.1f); }
eng::Routine CubeManB::IncreaseRow() { return Move(2, 1, 5, 0.11f); }
eng::Routine CubeManB::DecreaseColumn() { return Move(0, -1, 7, 0.1f); }

// One move along a board axis (0 = x, 2 = z) toward decNum; direction -1 heads for smaller
// values.
eng::Routine CubeManB::Move(int axis, float direction, float speed, float arrive) {
    return straightmove::MoveAlongAxis(*this, targPosition, decreasing, decNum, {axis, direction, speed, arrive, 0.1, false});
}

void CubeManB::PlaceAt(eng::Vec3 localPosition) {
    for (const char* m : kMoves) StopRoutine(m);
    // A stopped move can no longer clear this flag itself, and WaitForMoves would wait on it
    // without end.
    decreasing = false;
    transform().localPosition = localPosition;
}

void CubeManB::Alert() {
    StopRoutine("Alerting");
    StartRoutine("Alerting", Alerting());
}

eng::Routine CubeManB::Alerting() {
    for (int i = 0; i < 3; ++i) {
        SetColor(highlColor);
        co_await eng::Wait(0.3);
        // A cube picked meanwhile keeps showing that it is picked.
        SetColor(RestingTint());
        co_await eng::Wait(0.3);
    }
}

void CubeManB::HighLed() {
    SetColor(highlColor);
    Invoke("SetFalse", 0.3, [this] { SetFalse(); });
}

void CubeManB::SetFalse() { gameObject().SetActive(false); }

void CubeManB::ReSpawn() {
    if (BM && BM->tetMode) {
        DrawNumber(NumoriaRules::RespawnBound(BM->Score, BM->lvlNum));
        SetColor(kWhite);
    }
    drawed = false;
}
