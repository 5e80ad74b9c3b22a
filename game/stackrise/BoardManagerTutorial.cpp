// The tutorial: three fixed shapes offered one at a time, with a caption and pointing hands.
// EndlessMode and StatcMode start it when it is due; every match advances it (ShapeCheck
// calls Tuto before it updates the offer).
#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"
#include "game/common/SceneOps.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"

using namespace sceneops;

namespace {

constexpr double kFirstStepDelay = 0.25;
constexpr double kEndDelay = 2.5;

// The caption while the tutorial waits at that step (5: its end).
const char* StepCaption(int handed, bool rising) {
    switch (handed) {
        case 2: return "Draw these shapes below to erase";
        case 3: return rising ? "Don't let the blocks surpass the top" : "Try to clear rows to get combo";
        case 4: return rising ? "Fill the bar on top to complete stages" : "Clear rows and columns to spawn new blocks";
        default: return "You are ready!";
    }
}

void ShowOffered(ShapeChecker* sc, std::size_t slot, bool on) {
    if (sc && slot < sc->CurrMinos.size() && sc->CurrMinos[slot]) sc->CurrMinos[slot]->gameObject().SetActive(on);
}

}  // namespace

void BoardManager::TutoN() {
    tutoing = true;
    handed = 1;
    Show(hand, false);
    Show(hand2, false);
    Show(hand3, false);
    Invoke("Tuto", kFirstStepDelay, [this] { Tuto(); });
}

void BoardManager::Tuto() {
    // The next hand shows a little later in the rising mode, once its row has risen.
    const double handDelay = tetMode ? 0.8 : 0.5;
    switch (handed) {
        case 1:
            ShowOffered(sc, 0, false);
            ShowOffered(sc, 2, false);
            ShowOf(pwrButton, false);
            if (levelMode) return;
            handed = 2;
            ShowOf(tutoTxt, true);
            SetText(tutoTxt, StepCaption(2, tetMode));
            Show(hand0St, true);
            break;
        case 2:
            handed = 3;
            PlaySound(matchSound);
            ShowOffered(sc, 0, true);
            Show(hand0St, false);
            Invoke("Hand2", handDelay, [this] { Hand2(); });
            SetText(tutoTxt, StepCaption(3, tetMode));
            break;
        case 3:
            handed = 4;
            ShowOffered(sc, 1, true);
            Show(hand2, false);
            SetText(tutoTxt, StepCaption(4, tetMode));
            if (hand3) {
                const eng::Vec3 p = hand3->transform.position();
                hand3->transform.SetPosition(eng::Vec3(p.x, -1.63f, 3.28f));
            }
            Invoke("Hand3", handDelay, [this] { Hand3(); });
            break;
        case 4:
            tutoing = false;
            SetText(tutoTxt, StepCaption(5, tetMode));
            Show(hand3, false);
            ShowOf(pwrButton, true);
            Invoke("EndTuto", kEndDelay, [this] { EndTuto(); });
            tutoed = 1;
            for (int c = 0; c < width; ++c)
                for (int r = 0; r < kRows; ++r)
                    if (CubeMan* cube = CubeAt(c, r)) cube->WillPowerCheck();
            break;
        default:
            break;
    }
}

void BoardManager::ShowTutorialStep() {
    // The hands and the caption as the step showed them; a hand still due shows at once.
    if (!tutoing) {
        if (handed != 4) return;
        ShowOf(tutoTxt, true);
        SetText(tutoTxt, StepCaption(5, tetMode));
        Invoke("EndTuto", kEndDelay, [this] { EndTuto(); });
        return;
    }
    if (handed <= 1) {
        Invoke("Tuto", kFirstStepDelay, [this] { Tuto(); });
        return;
    }
    ShowOf(tutoTxt, true);
    SetText(tutoTxt, StepCaption(handed, tetMode));
    ShowOf(pwrButton, false);
    Show(handed == 2 ? hand0St : handed == 3 ? hand2 : hand3, true);
    if (handed == 4 && hand3) {
        const eng::Vec3 p = hand3->transform.position();
        hand3->transform.SetPosition(eng::Vec3(p.x, -1.63f, 3.28f));
    }
}

void BoardManager::Hand2() { Show(hand2, true); }
void BoardManager::Hand3() { Show(hand3, true); }

void BoardManager::EndTuto() {
    handed = 0;
    noMatchCounter = 0;
    SetText(tutoTxt, "");
    ShowOf(tutoTxt, false);
    Show(hand0, false);
    Show(hand0St, false);
    Show(hand, false);
    Show(hand2, false);
    Show(hand3, false);
    Show(nomTuto, false);
}

void BoardManager::StopTuto() {
    for (const char* step : {"Tuto", "Hand2", "Hand3", "EndTuto"}) CancelInvoke(step);
    tutoing = false;
    EndTuto();
}

void BoardManager::PwrTuto() {
    if (pwrSliderImg) pwrSliderImg->fillAmount = 1;
    if (pwrButton) pwrButton->interactable = true;
}
