// The touch tracking, the selection and its running sum, the match tests, the cut and the
// target draw of the number puzzle's board.
#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "game/numoria/NumoriaKeys.h"
#include "game/common/SceneOps.h"
#include "game/numoria/BoardManagerB.h"
#include "game/numoria/CubeManB.h"
#include "game/numoria/NumoriaRules.h"
#include "game/numoria/ShapeCheckerB.h"

using namespace sceneops;

namespace R = NumoriaRules;

void BoardManagerB::Update() {
    if (!canDraw) return;
    const eng::Input& in = engine().input();
    // A touch that began on a control belongs to the control, never to the board beneath it.
    if (in.PointerWentDown() && !in.PointerBeganOnControl()) startTouch = true;
    if (in.PointerHeld() && startTouch) {
        eng::Camera* cam = eng::Camera::Main(scene());
        auto* world = scene().FindSystem<eng::PhysicsWorld>();
        if (!cam || !world || in.screenWidth <= 0 || in.screenHeight <= 0) return;
        const eng::Ray ray = cam->ScreenPointToRay(
            in.PointerPosition(), eng::Vec2(static_cast<float>(in.screenWidth), static_cast<float>(in.screenHeight)));
        if (auto hit = world->Raycast(ray, 100.0f, cubeLayerMask))
            if (CubeManB* cube = hit->object ? hit->object->GetComponent<CubeManB>() : nullptr) cube->OnEnter();
    } else if (in.PointerWentUp()) {
        startTouch = false;
        drawin = false;
        deletin = false;
    }
}

void BoardManagerB::ShowSelectionSum() {
    const R::SumShown shown = R::SumDisplay(numberCurrent, numberGoal);
    if (numberCurrentTxt) {
        numberCurrentTxt->text = shown.text;
        numberCurrentTxt->color = shown.tint;
    }
    SetText(numberGoalTxt, R::GoalWhileSelecting(numberGoal));
}

void BoardManagerB::AddCutCubes(eng::SceneObject* cube) {
    CubesToCut.push_back(cube);
    PlaySound(tickSound);
}

void BoardManagerB::PlayMatchAnim() {
    if (!scoreTxtAnim || scoreTxtAnim->clips.empty()) return;
    scoreTxtAnim->Stop();
    scoreTxtAnim->Play(scoreTxtAnim->clips.front().name, 1, 0);
}

void BoardManagerB::MatchFound() {
    // The chain that follows draws the next target and restarts the timer; nothing of the
    // turn before may act on the board while it runs.
    StopRoutine("CountTimer");
    StopRoutine("IncreaseFullRow");
    CancelInvoke("NewGoal");
    PlayMatchAnim();
    startTouch = false;
}

void BoardManagerB::RemoveCutCubes() {
    canDraw = false;
    std::erase_if(CubesToCut, [](eng::SceneObject* o) {
        auto* cube = o->GetComponent<CubeManB>();
        return !cube || !cube->drawed;
    });
    PlaySound(tickSound);
    if (numberCurrent == numberGoal) {
        MatchFound();
        deletin = false;
        CheckCutting();
    } else {
        canDraw = true;
    }
}

void BoardManagerB::CutCubes() {
    canDraw = false;
    if (numberCurrent == numberGoal) {
        MatchFound();
        drawin = false;
        CheckCutting();
    } else if (!drawin) {
        NoMacth();
    } else {
        canDraw = true;
    }
}

void BoardManagerB::NoMacth() {
    numberCurrent = 0;
    SetText(numberCurrentTxt, "");
    for (eng::SceneObject* o : CubesToCut)
        if (auto* cube = o->GetComponent<CubeManB>()) cube->BackToOrj();
    CubesToCut.clear();
    canDraw = true;
}

void BoardManagerB::BurstAt(eng::Vec3 pos) {
    eng::SceneObject* fx = GetPooledPart();
    if (!fx) return;
    fx->transform.SetPosition(pos);
    fx->SetActive(true);
}

void BoardManagerB::CheckCutting() {
    eng::Slider* bar = sc ? sc->ProgressSlider : nullptr;
    for (eng::SceneObject* o : CubesToCut) {
        o->SetActive(false);
        if (levelMode) {
            if (bar) {
                bar->SetValue(bar->value() + 1);
                if (bar->value() >= bar->maxValue) lvlCompleted = true;
            }
        } else {
            Score += upCleared + 1;
            SetText(scoreTxt, R::ScoreLine(Score, upCleared));
            R::MultiplierStep(Score, scoreFiveh, randmMultplier, oneLimit);
        }
        BurstAt(o->transform.position());
    }
    Score += numberGoal * (upCleared + 1);
    SetText(scoreTxt, R::ScoreLine(Score, upCleared));
    for (eng::SceneObject* o : CubesToCut)
        if (auto* cube = o->GetComponent<CubeManB>()) cube->drawed = false;
    CubesToCut.clear();

    if (lvlCompleted) {
        lvlNum += 1;
        prefs().SetInt(PrefKeys::LvlNum, lvlNum);
        SetText(LvlsTxt, std::to_string(lvlNum + 1));
        lvlCompleted = false;
        DiscardSave();
        // The level is over: nothing may time out under its panel.
        StopRoutine("CountTimer");
        // No revive on a won level: its panel's button goes on to the next one.
        Show(reviveButton, false);
        Show(restButton, true);
        if (sc) sc->LvlComp();
        return;
    }
    PlaySound(matchSound, cosmeticRandom().Range(0.5f, 0.8f));
    if (tetMode) StartRoutine("DecreaseRowCo", DecreaseRowCo());
}

void BoardManagerB::NewGoal() {
    // A selection still live from the last target is dropped whole, tint and sum with it, so
    // no cube picked for the old target counts against the new one.
    NoMacth();
    canDraw = false;

    std::vector<int> numbers;
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < R::kDrawRows; ++r)
            if (On(c, r))
                if (CubeManB* cube = CubeAt(c, r)) numbers.push_back(cube->number);

    R::GoalState s{numberGoal, oldGoal, tryin, lowGoal};
    const bool drawn = R::DrawGoal(s, numbers, powAdded, levelMode, Score, R::DiceOf(random()));
    numberGoal = s.numberGoal;
    oldGoal = s.oldGoal;
    tryin = s.tryin;
    lowGoal = s.lowGoal;
    if (!drawn) {
        StartRoutine("IncreaseFullRow", IncreaseFullRow());
        return;
    }
    SetText(numberGoalTxt, std::to_string(numberGoal));
    numberCurrent = 0;
    SetText(numberCurrentTxt, "");
    canDraw = true;
    if (timeMode) {
        StopRoutine("CountTimer");
        StartRoutine("CountTimer", CountTimer());
    }
    // A turn ends with a fresh target: the game from here on is what a later launch goes on with.
    SaveGame();
}

void BoardManagerB::CheckLateCutting() {
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < std::min(height, kRows); ++r)
            if (CubeManB* cube = CubeAt(c, r); cube && cube->drawed) cube->gameObject().SetActive(false);
    StartRoutine("PreDecreaseFullRow", PreDecreaseFullRow());
}
