// A small block-shape puzzle scene for the board tests: the board controller, its 54 cubes
// with their pictures, nine floor rows, a screen controller with the shipped templates, and
// the texts, buttons and sounds the board writes to. Boards are drawn as text, top row first:
//   '.' empty  'o' plain  'B' black  'D' double  'R' row power  'C' column power
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/GameList.h"
#include "game/numoria/NumoriaGame.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/ShapeTemplates.h"
#include "game/stackrise/TileParent.h"
#include "support/TestAssets.h"

namespace boardtest {

// Switches its object off a while after it was switched on, as the effect templates do.
class OffAfter : public eng::Component {
public:
    explicit OffAfter(float s) : seconds(s) {}
    float seconds;
    void OnEnable() override { left_ = seconds; }
    void Update() override {
        left_ -= DeltaTime();
        if (left_ <= 0) gameObject().SetActive(false);
    }

private:
    float left_ = 0;
};

inline eng::ObjectTemplate EffectTemplate(const std::string& name, float seconds) {
    return eng::ObjectTemplate{name, [name, seconds](eng::Scene& s, eng::SceneObject* parent) {
                                   eng::SceneObject* o = s.CreateObject(name, parent);
                                   o->AddComponent<OffAfter>(seconds);
                                   return o;
                               }};
}

// The home screen's card as the number puzzle hands it in.
inline const HomeEntry& HomeCard() {
    static const HomeEntry card = [] {
        eng::Engine engine;
        GameList games(engine, TestAssets());
        RegisterNumoriaGame(games);
        return games.homeEntries()->at(0);
    }();
    return card;
}

struct Board {
    explicit Board(std::uint64_t seed = 7, std::function<void(Board&)> configure = {})
        : engine(eng::EngineConfig{seed}), store(eng::Prefs::InMemory()), configure_(std::move(configure)) {
        engine.prefs = &store;
    }

    eng::Engine engine;
    eng::Prefs store;
    BoardManager* bm = nullptr;
    ShapeChecker* sc = nullptr;
    std::vector<CubeMan*> cubes;  // as built: column by column, bottom row first
    std::vector<TileParent*> floor;
    int seconds = 0;

    // Builds and starts the scene (one frame, so every Start has run).
    void Load() {
        engine.RegisterScene("Stackrise", [this](eng::Scene& s) { Build(s); });
        ASSERT_TRUE(engine.LoadSceneNow("Stackrise"));
        Step(1);
    }
    // A returning player: the home screen shows and no game starts by itself.
    void LoadReturning(int storedStage = 1) {
        store.SetInt("Stage", storedStage);
        Load();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.StepFrame();
    }
    void StepSeconds(double s) { Step(static_cast<int>(s * 30.0 + 0.5)); }
    // Steps until the condition holds; false after maxFrames.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.StepFrame();
        }
        return done();
    }
    bool SettleUntilTraceable(int maxFrames = 900) {
        return StepUntil([this] { return bm->canDraw; }, maxFrames);
    }

    CubeMan* At(int c, int r) const { return bm->CubeAt(c, r); }
    bool On(int c, int r) const { return bm->allBlocks[c][r]->activeSelf(); }
    int CountOn() const {
        int n = 0;
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 9; ++r) n += On(c, r) ? 1 : 0;
        return n;
    }
    // The board as text, top row first (same letters as SetBoard).
    std::vector<std::string> Art(int rows = 9) const {
        std::vector<std::string> out;
        for (int r = rows - 1; r >= 0; --r) {
            std::string line;
            for (int c = 0; c < 6; ++c) {
                const CubeMan* k = At(c, r);
                char ch = '.';
                if (On(c, r)) ch = k->BlackBlock ? 'B' : k->DoubleBlock ? 'D' : k->rowPow ? 'R' : k->columnPow ? 'C' : 'o';
                line += ch;
            }
            out.push_back(line);
        }
        return out;
    }

    // Which slots are taken, whatever the kinds ('o' or '.').
    std::vector<std::string> Occupancy(int rows = 9) const {
        std::vector<std::string> out = Art(rows);
        for (std::string& line : out)
            for (char& ch : line)
                if (ch != '.') ch = 'o';
        return out;
    }
    // Every cube on the board turned plain, so freshly rolled kinds cannot steer a test.
    void MakeAllPlain() { SetBoard(Occupancy()); }

    // Lays the board out from text (the last line is row 0); rows not given are empty.
    void SetBoard(const std::vector<std::string>& art) {
        bm->blackCount = 0;
        bm->powerupCount = 0;
        const int given = static_cast<int>(art.size());
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 6; ++c) {
                const char ch = r < given ? art[static_cast<std::size_t>(given - 1 - r)][static_cast<std::size_t>(c)] : '.';
                CubeMan* k = At(c, r);
                k->BlackBlock = ch == 'B';
                k->DoubleBlock = ch == 'D';
                k->rowPow = ch == 'R';
                k->columnPow = ch == 'C';
                k->gravityPow = false;
                k->drawed = false;
                k->gameObject().SetActive(ch != '.');
                if (ch == 'B' || ch == 'D') bm->blackCount += 1;
                if (ch == 'R' || ch == 'C') bm->powerupCount += 1;
            }
        }
        bm->NeighboursFill();
    }

    // Offers these templates (indices of the shipped list), in slot order.
    void Offer(const std::vector<int>& indices) {
        for (BlockParent* m : sc->CurrMinos) m->gameObject().SetActive(false);
        sc->CurrMinos.clear();
        float x = -0.1f;
        for (int p : indices) {
            BlockParent* m = sc->PrefMinos[static_cast<std::size_t>(p)];
            m->transform().localPosition = eng::Vec3(x, 0.5f, 9.5f);
            m->gameObject().SetActive(true);
            sc->CurrMinos.push_back(m);
            x += 2.2f;
        }
    }
    // The first shipped template with exactly this many cells.
    int TemplateWithCells(std::size_t n) const {
        const auto& shipped = ShippedShapes();
        for (const ShapeTemplate& t : shipped)
            if (t.cells.size() == n) return t.index;
        return -1;
    }

    // Cuts these slots as if a trace over them had matched.
    void Cut(const std::vector<std::pair<int, int>>& slots) {
        bm->canDraw = false;
        bm->CubesToCut.clear();
        for (auto [c, r] : slots) {
            At(c, r)->drawed = true;
            bm->CubesToCut.push_back(bm->allBlocks[c][r]);
        }
        bm->CCutting();
    }

    std::string Text(eng::Text* t) const { return t ? t->text : std::string("<none>"); }

    // Scene objects the board writes to, kept for the tests.
    eng::SceneObject* reviveButton = nullptr;
    eng::SceneObject* restButton = nullptr;
    eng::Image* endPanel = nullptr;

private:
    std::function<void(Board&)> configure_;

    eng::Text* MakeText(eng::Scene& s, const std::string& name, eng::SceneObject* parent = nullptr) {
        eng::SceneObject* o = s.CreateObject(name, parent);
        o->AddComponent<eng::RectTransform>();
        return o->AddComponent<eng::Text>();
    }
    eng::SoundSource* MakeSound(eng::Scene& s, const std::string& name) {
        return s.CreateObject(name)->AddComponent<eng::SoundSource>();
    }

    void Build(eng::Scene& s) {
        s.System<eng::TweenSystem>();
        cubes.clear();
        floor.clear();

        eng::SceneObject* checkerObj = s.CreateObject("ShapeChecker");
        sc = checkerObj->AddComponent<ShapeChecker>();
        eng::SceneObject* boardObj = s.CreateObject("BoardManager");
        bm = boardObj->AddComponent<BoardManager>();
        bm->sc = sc;
        sc->bm = bm;

        // The offer: every shipped template as a parent of its cells.
        for (const ShapeTemplate& t : ShippedShapes()) {
            eng::SceneObject* m = s.CreateObject("Mino" + std::to_string(t.index));
            auto* bp = m->AddComponent<BlockParent>();
            for (auto cell : t.cells) {
                eng::SceneObject* child = s.CreateObject("cell", m);
                child->transform.localPosition = eng::Vec3(static_cast<float>(cell[0]), 0, static_cast<float>(cell[1]));
                child->AddComponent<eng::SpriteRenderer>()->sprite = "cube";
                bp->childs.push_back(&child->transform);
            }
            bp->childBlocks.assign(t.cells.size(), eng::Vec3(0.0f));
            bp->diffs.assign(t.cells.size() > 1 ? t.cells.size() - 1 : 0, eng::Vec3(0.0f));
            m->SetActive(false);
            sc->PrefMinos.push_back(bp);
        }

        // 54 cubes in the order the board takes them, each with its picture as a child.
        for (int c = 0; c < 6; ++c) {
            for (int r = 0; r < 9; ++r) {
                eng::SceneObject* o = s.CreateObject("cube");
                auto* cube = o->AddComponent<CubeMan>();
                cube->BM = bm;
                eng::SceneObject* pic = s.CreateObject("picture", o);
                pic->transform.localRotation = eng::EulerDegrees(90, 0, 0);
                pic->AddComponent<eng::SpriteRenderer>()->sprite = "cube";
                bm->blocks.push_back(o);
                cubes.push_back(cube);
            }
        }
        // Nine floor rows at the origin; their tiles sit at the slots, a little below.
        for (int r = 0; r < 9; ++r) {
            eng::SceneObject* row = s.CreateObject("TileParent" + std::to_string(r));
            auto* tp = row->AddComponent<TileParent>();
            tp->bgColors = {eng::Color(0.1f, 0.1f, 0.3f), eng::Color(0.5f, 0.5f, 0.9f), eng::Color(0.8f, 0.8f, 0.8f),
                            eng::Color(1.0f, 1.0f, 0.4f)};
            for (int c = 0; c < 6; ++c) {
                eng::SceneObject* tile = s.CreateObject("tile", row);
                tile->transform.localPosition = eng::Vec3(static_cast<float>(c), -0.5f, static_cast<float>(r));
                tp->sprites[static_cast<std::size_t>(c)] = tile->AddComponent<eng::SpriteRenderer>();
            }
            bm->TileParents.push_back(tp);
            floor.push_back(tp);
        }

        bm->ExpPart = EffectTemplate("Burst", 0.6f);
        bm->BExpPart = EffectTemplate("BlackBurst", 0.6f);
        bm->EffPart = EffectTemplate("Sweep", 0.8f);
        bm->ClEffPart = EffectTemplate("ColumnSweep", 0.8f);
        bm->coinDropPref = EffectTemplate("Coin", 0.7f);
        bm->cubeStColor = eng::Color::Rgb255(250, 250, 250);
        bm->achScores = {100, 250, 500, 1000, 2000, 4000};

        bm->scoreTxt = MakeText(s, "scoreTxt");
        bm->bestScoreTxt = MakeText(s, "bestScoreTxt");
        bm->highSTxt = MakeText(s, "highSTxt");
        bm->highStTxt = MakeText(s, "highStTxt");
        bm->highSMathTxt = MakeText(s, "highSMathTxt");
        bm->mathScene = HomeCard().scene;
        bm->mathBest = HomeCard().best;
        bm->curLvlTxt = MakeText(s, "curLvlTxt");
        bm->nxtLvlTxt = MakeText(s, "nxtLvlTxt");
        bm->LvlsTxt = MakeText(s, "LvlsTxt");
        bm->tutoTxt = MakeText(s, "tutoTxt");
        bm->comboTxt = MakeText(s, "comboTxt", s.CreateObject("comboHolder"));
        bm->plusAnimTxt = MakeText(s, "plusAnimTxt", s.CreateObject("plusHolder"));
        eng::SceneObject* panel = s.CreateObject("endScorePanel");
        endPanel = panel->AddComponent<eng::Image>();
        bm->endScoreTxt = MakeText(s, "endScoreTxt", panel);

        bm->pwrImg = s.CreateObject("pwrImg")->AddComponent<eng::Image>();
        bm->pwrSliderImg = s.CreateObject("pwrSliderImg")->AddComponent<eng::Image>();
        bm->pwrButton = s.CreateObject("pwrButton")->AddComponent<eng::Button>();
        bm->reviveImg = s.CreateObject("reviveImg")->AddComponent<eng::Image>();
        bm->sliderBGImage = s.CreateObject("sliderBG")->AddComponent<eng::Image>();
        reviveButton = bm->reviveButton = s.CreateObject("reviveButton");
        restButton = bm->restButton = s.CreateObject("restButton");
        bm->arrows = s.CreateObject("arrows");
        bm->nomTuto = s.CreateObject("nomTuto");
        bm->nomTuto->SetActive(false);
        bm->hand0 = s.CreateObject("hand0");
        bm->hand0St = s.CreateObject("hand0St");
        bm->hand = s.CreateObject("hand");
        bm->hand2 = s.CreateObject("hand2");
        bm->hand3 = s.CreateObject("hand3");
        bm->handCl = s.CreateObject("handCl");
        bm->reviveCaption = s.CreateObject("reviveCaption");
        bm->reviveCaption->SetActive(false);
        for (int i = 0; i < 2; ++i) bm->menuImages.push_back(s.CreateObject("menu")->AddComponent<eng::Image>());

        bm->tickSound = MakeSound(s, "tick");
        bm->matchSound = MakeSound(s, "match");
        bm->whipSound = MakeSound(s, "whip");
        bm->clearSound = MakeSound(s, "clear");
        bm->clearSound->pitch = 0.7f;
        bm->clearSound->volume = 0.7f;
        bm->clickSound = MakeSound(s, "click");

        sc->ProgressSlider = s.CreateObject("ProgressSlider")->AddComponent<eng::Slider>();
        eng::SceneObject* home = s.CreateObject("homeUI");
        sc->homeUI = home->AddComponent<eng::FadePanel>();
        home->SetActive(false);
        eng::SceneObject* end = s.CreateObject("EndUI");
        sc->EndUI = end->AddComponent<eng::FadePanel>();
        end->SetActive(false);
        sc->EndTxt = MakeText(s, "EndTxt");

        if (configure_) configure_(*this);
    }
};

}  // namespace boardtest
