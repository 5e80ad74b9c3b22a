#include "game/stackrise/CubeMan.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/common/StraightMove.h"
#include "game/stackrise/BoardManager.h"

namespace {

constexpr float kMoveSpeed = 7.0f;
constexpr float kArrive = 0.1f;

}  // namespace

eng::SpriteRenderer* CubeMan::Picture() {
    if (!mr) mr = gameObject().GetComponentInChildren<eng::SpriteRenderer>(true);
    return mr;
}

void CubeMan::SetColor(const eng::Color& c) {
    if (auto* p = Picture()) p->color = c;
}

void CubeMan::SetSprite(int index) {
    if (auto* p = Picture()) p->sprite = cubeSprites[static_cast<std::size_t>(index)];
}

void CubeMan::Start() {
    eng::SpriteRenderer* pic = Picture();
    if (!glyph && pic && !blackGlyph.empty()) {
        // Made after the picture, so a lookup of the picture among the children still finds it first.
        eng::SceneObject* o = scene().CreateObject("Glyph", &pic->gameObject());
        glyph = o->AddComponent<eng::SpriteRenderer>();
        glyph->sprite = blackGlyph;
        glyph->size = pic->size;
        glyph->sortingOrder = pic->sortingOrder + 1;
    }
    ShowMarks();
}

void CubeMan::Update() { ShowMarks(); }

void CubeMan::ShowMarks() {
    if (glyph && glyph->enabled != BlackBlock) glyph->enabled = BlackBlock;
}

void CubeMan::OnDisable() {
    if (gravityPow) {
        gravityPow = false;
        if (BM) BM->powerupCount -= 1;
    }
}

void CubeMan::OnPointerDown() {
    if (!drawed && !BlackBlock && BM->canDraw) {
        BM->drawin = true;
        drawed = true;
        BM->AddCutCubes(&gameObject());
        SetColor(highlColor);
        return;
    }
    // Armed and still waiting for its row: once a cube has picked it, taps during the blast
    // must not start another one.
    if (BM->rowPwrActivated && BM->rowPwr) {
        if (columnPow || rowPow || gravityPow) {
            columnPow = false;
            if (gravityPow) BM->gravityPowered = true;
            gravityPow = false;
            BM->powerupCount -= 1;
        }
        rowPow = true;
        SetColor(highlColor);
        gameObject().SetActive(false);
        BM->rowPowFinish();
        return;
    }
    // A trace may start on a black cube; the black cube itself never joins it.
    if (BlackBlock) BM->drawin = true;
}

void CubeMan::OnPointerEnter() {
    if (drawed || !BM->canDraw || !BM->drawin || BlackBlock) return;
    drawed = true;
    BM->AddCutCubes(&gameObject());
    SetColor(highlColor);
}

void CubeMan::OnPointerUp() {
    if (BM->canDraw) BM->CutCubes();
}

void CubeMan::OrjColor() { SetColor(BM->nightMode ? kNightPlain : BM->cubeStColor); }

void CubeMan::BackToOrj() {
    if (BlackBlock) {
        BlackBlock = false;
        BM->blackCount -= 1;
    }
    OrjColor();
    drawed = false;
    ShowMarks();
}

void CubeMan::SetFalse() {
    if (DoubleBlock || BlackBlock) BM->blackCount -= 1;
    rowPow = false;
    columnPow = false;
    gravityPow = false;
    BlackBlock = false;
    DoubleBlock = false;
    drawed = false;
    SetSprite(0);
    OrjColor();
    ShowMarks();
    gameObject().SetActive(false);
}

void CubeMan::UndoDouble() {
    DoubleBlock = false;
    SetSprite(0);
    OrjColor();
    drawed = false;
}

void CubeMan::NeighbourCheck() {
    for (eng::SceneObject* n : Neighbours) {
        if (!n || !n->activeSelf()) continue;
        auto* cube = n->GetComponent<CubeMan>();
        if (cube && cube->BlackBlock) cube->BackToOrj();
    }
}

void CubeMan::HighLed() {
    SetColor(highlColor);
    Invoke("SetFalse", 0.3, [this] { SetFalse(); });
}

void CubeMan::HighDown() {
    SetColor(highlColor);
    Invoke("OrjColor", 0.5, [this] { OrjColor(); });
}

void CubeMan::WillPowerCheck() {
    if (columnPow)
        SetSprite(3);
    else if (rowPow)
        SetSprite(2);
}

void CubeMan::ReSpawn() {
    alertingg = false;
    BlackBlock = false;
    DoubleBlock = false;
    rowPow = false;
    columnPow = false;
    gravityPow = false;
    SetSprite(0);
    OrjColor();

    float v = random().Value();
    v += BM->powerupCount < 1 ? 0.05f : 0.01f;
    if (BM->stage < 3) v += 0.01f;

    if (BM->tetMode) {
        if (BM->powerupCount <= 1 && v > 0.97f && BM->Score > 1) {
            BM->powerupCount += 1;
            const float w = random().Value();
            if (w > 0.63f) {
                columnPow = true;
                SetSprite(3);
            } else {
                rowPow = true;
                SetSprite(2);
            }
            SetColor(kPowerGreen);
        } else if (BM->stage >= 1 && v < 0.17f && BM->blackCount <= 2) {
            BM->blackCount += 1;
            if (BM->stage != 1 && v < 0.07f) {
                BlackBlock = true;
                SetColor(BM->nightMode ? kBlackNight : kBlackRising);
                SetSprite(0);
            } else {
                DoubleBlock = true;
                SetSprite(4);
            }
        }
    } else if (BM->staticMode) {
        const float z = transform().localPosition.z;
        const bool tutorialRow = BM->tutoing && z > 0.0f && z < 3.0f;
        if (!tutorialRow) {
            if (v > 0.98f && BM->powerupCount <= 1 && BM->Score >= 2) {
                const float w = random().Value();
                if (w > 0.63f) {
                    columnPow = true;
                    SetSprite(3);
                } else {
                    rowPow = true;
                    SetSprite(2);
                }
                BM->powerupCount += 1;
                SetColor(kPowerGreen);
            } else if (BM->tutoed == 1 && v < 0.2f && BM->blackCount <= 2) {
                if (v < 0.08f && BM->stage > 1) {
                    BM->blackCount += 1;
                    BlackBlock = true;
                    SetColor(BM->nightMode ? kBlackNight : kBlackStatic);
                    SetSprite(0);
                } else if (BM->stage >= 1) {
                    BM->blackCount += 1;
                    DoubleBlock = true;
                    SetSprite(4);
                }
            }
        }
    }
    drawed = false;
    ShowMarks();
}

void CubeMan::DecreaseBlockColumn(int dNum) {
    decNum = dNum;
    // A second move before the first ends replaces it: the target is read from decNum anyway.
    StopRoutine("DecreaseBlockColumn");
    StartRoutine("DecreaseBlockColumn", MoveRoutine(0, -1, 0.1));
}

void CubeMan::DecreaseBlockRow(int dNum) {
    decNum = dNum;
    // A second move before the first ends replaces it: the target is read from decNum anyway.
    StopRoutine("DecreaseBlockRow");
    StartRoutine("DecreaseBlockRow", MoveRoutine(2, -1, 0.1));
}

void CubeMan::IncreaseBlockRow(int dNum) {
    decNum = dNum;
    // A second move before the first ends replaces it: the target is read from decNum anyway.
    StopRoutine("IncreaseBlockRow");
    StartRoutine("IncreaseBlockRow", MoveRoutine(2, 1, 0.2));
}

// One move along a board axis (0 = x for columns, 2 = z for rows) toward decNum; direction
// is -1 for the collapses (toward smaller values) and +1 for the rise.
eng::Routine CubeMan::MoveRoutine(int axis, float direction, double delaySeconds) {
    // Steps after the frame is drawn, as the board's own timing expects.
    return straightmove::MoveAlongAxis(*this, targPosition, decreasing, decNum,
                                       {axis, direction, kMoveSpeed, kArrive, delaySeconds, true});
}

void CubeMan::Alerting() {
    alertingg = true;
    StartRoutine("Alert", Alert());
}

eng::Routine CubeMan::Alert() {
    for (int i = 0; i < 3 && alertingg; ++i) {
        SetColor(highlColor);
        co_await eng::Wait(0.2);
        // A re-roll meanwhile has set the cube's own look; leave it alone.
        if (!alertingg) break;
        OrjColor();
        co_await eng::Wait(0.2);
    }
    alertingg = false;
}
