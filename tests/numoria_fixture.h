// The number puzzle's scene for tests: the real scene builder in the headless harness, with
// helpers to lay a board out from rows of digits, to set the target and to run the chain after
// a cut to its end.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/numoria/BoardManagerB.h"
#include "game/numoria/CubeManB.h"
#include "game/numoria/NumoriaScene.h"
#include "game/numoria/ShapeCheckerB.h"
#include "support/SceneHarness.h"

namespace numtest {

struct Numoria {
    SceneHarness h;
    std::shared_ptr<bool> reloadMark = std::make_shared<bool>(false);
    BoardManagerB* bm = nullptr;
    ShapeCheckerB* sc = nullptr;

    // A returning player unless told otherwise (a best is stored, so no tutorial runs).
    explicit Numoria(std::vector<std::pair<std::string, int>> prefs = {{"HighScoreB", 50}, {"LangState", 2}},
                     std::string language = "en", std::uint64_t seed = 1)
        : h("EngineTest", seed, std::move(prefs)) {
        h.engine.systemLanguage = std::move(language);
        if (!h.engine.HasScene(kNumoriaSceneName))
            h.engine.RegisterScene(kNumoriaSceneName, [mark = reloadMark](eng::Scene& s) { BuildNumoriaScene(s, mark); });
        Load();
    }

    // Builds the scene; a returning player's home menu is dismissed with its classic control.
    void Load(bool intoPlay = true) {
        h.engine.LoadSceneNow(kNumoriaSceneName);
        h.Step();
        Rebind();
        if (intoPlay && sc->homeUI->gameObject().activeSelf()) StartFromHome("PlayClassic");
    }
    // A mode control of the home menu; a kept game is given up when the menu asks.
    void StartFromHome(const char* control) {
        h.Tap(control);
        if (sc->NewGameAsk->activeSelf()) h.Tap("ConfirmNewGame");
        h.Step(10);
    }
    void Rebind() {
        bm = h.Comp<BoardManagerB>("BoardManagerB");
        sc = h.Comp<ShapeCheckerB>("ShapeCheckerB");
    }

    CubeManB* At(int c, int r) const { return bm->CubeAt(c, r); }
    // The target as the screen shows it.
    int numberGoalShown() const { return bm->numberGoalTxt ? std::atoi(bm->numberGoalTxt->text.c_str()) : 0; }

    // Rows top first: '.' off, '1' to '5' a cube with that number. Rows not given are off.
    void SetBoard(const std::vector<std::string>& rowsTopFirst) {
        const int given = static_cast<int>(rowsTopFirst.size());
        for (int r = 0; r < BoardManagerB::kRows; ++r) {
            for (int c = 0; c < bm->width; ++c) {
                const int line = given - 1 - r;
                const char ch = line >= 0 ? rowsTopFirst[static_cast<std::size_t>(line)][static_cast<std::size_t>(c)] : '.';
                eng::SceneObject* o = bm->SlotAt(c, r);
                o->SetActive(false);
                if (ch == '.') continue;
                o->SetActive(true);
                SetNumber(At(c, r), ch - '0');
            }
        }
    }
    static void SetNumber(CubeManB* cube, int n) {
        cube->number = n;
        if (cube->mr) cube->mr->sprite = cube->cubeSprites[static_cast<std::size_t>(n - 1)];
    }
    // A target as a fresh draw would leave it, with touch on.
    void SetGoal(int goal) {
        bm->NoMacth();
        bm->numberGoal = goal;
        bm->canDraw = true;
    }
    int CubesOn() const {
        int n = 0;
        for (int c = 0; c < bm->width; ++c)
            for (int r = 0; r < BoardManagerB::kRows; ++r) n += bm->On(c, r) ? 1 : 0;
        return n;
    }
    // Steps until touch is back on (a new target) or the game has ended; false on a stall.
    bool RunChain(double maxSeconds = 5) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 30); ++i) {
            h.Step();
            if ((bm->canDraw && !bm->AnyCubeMoving()) || bm->gameOver) return true;
        }
        return false;
    }
};

}  // namespace numtest
