// The block-shape puzzle scenes as built: the board, the offer templates, the named screen
// objects and controls, and how a launch goes on from the stored progress.
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/core/ObjectPool.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/ShapeRules.h"
#include "support/SceneHarness.h"
#include "support/StackriseFixtures.h"

namespace {

// A stored high score is enough for the launch to count as a returning player's: the home screen
// comes first instead of the tutorial that an empty store starts.
const std::vector<std::pair<std::string, int>> kReturning = {{PrefKeys::HighScoreSt, 10}};

// Counts full rows and also checks that the other rows are empty. A row with, say, 4 of its 6
// cubes on is not counted and records a failure, but the scan goes on and the count is still
// returned.
int RowsFilled(BoardManager& bm) {
    int rows = 0;
    for (int r = 0; r < 9; ++r) {
        int on = 0;
        // The board is indexed column first, then row, so a row is read by varying the first
        // index.
        for (int c = 0; c < 6; ++c) on += bm.allBlocks[c][r]->activeSelf() ? 1 : 0;
        if (on == 6) ++rows;
        else EXPECT_EQ(on, 0) << "row " << r << " is partly filled";
    }
    return rows;
}

}  // namespace

TEST(StackriseScene, BuildsTheBoardAndTheOfferTemplates) {
    SceneHarness h("Stackrise", 1, kReturning);
    h.Step();
    BoardManager& bm = h.bm();
    EXPECT_TRUE(bm.eraseMode);
    EXPECT_EQ(bm.width, 6);
    EXPECT_EQ(bm.TileParents.size(), 9u);
    for (int c = 0; c < 6; ++c) {
        for (int r = 0; r < 9; ++r) {
            eng::SceneObject* cube = bm.allBlocks[c][r];
            ASSERT_NE(cube, nullptr);
            // Name, array index and world position must agree: "(4, 7)" is allBlocks[4][7] and
            // stands at x 4, z 7. Scripted traces pick cubes by these names.
            EXPECT_EQ(cube->name, "(" + std::to_string(c) + ", " + std::to_string(r) + ")");
            EXPECT_EQ(cube->transform.position(), eng::Vec3(c, 0, r));
            EXPECT_NE(cube->GetComponent<CubeMan>(), nullptr);
            EXPECT_NE(cube->GetComponent<eng::BoxCollider>(), nullptr);
            EXPECT_NE(cube->GetComponentInChildren<eng::SpriteRenderer>(true), nullptr);
        }
    }
    ShapeChecker& sc = h.sc();
    ASSERT_EQ(sc.PrefMinos.size(), 35u);
    for (int i = 0; i < 35; ++i) {
        BlockParent* t = sc.PrefMinos[i];
        EXPECT_EQ(t->gameObject().name, "Mino" + std::to_string(i));
        EXPECT_FALSE(t->OnDisplay());
        ASSERT_NE(t->minoAnim, nullptr);
        EXPECT_EQ(t->minoAnim->clips.at(0).name, "MinoAnim");
        EXPECT_EQ(t->childBlocks.size(), t->childs.size());
        // A shape is stored as the steps between neighbouring cubes, one fewer than its cubes:
        // four cubes give three steps, and a single cube gives an empty list.
        EXPECT_EQ(t->diffs.size(), t->childs.size() - 1);
        // Steps are compared in three dimensions and the board is flat, so a cube with a height of
        // its own could keep a shape from matching a trace.
        for (eng::Transform* child : t->childs) EXPECT_EQ(child->localPosition.y, 0.0f);
    }
    // Single cubes sit at both ends of the template list, so code that looks for one cannot rely
    // on index 0 alone.
    EXPECT_TRUE(sc.PrefMinos[0]->SingleCube());
    EXPECT_TRUE(sc.PrefMinos[34]->SingleCube());

    // Every object the game refers to, and every control a scripted run taps, by name.
    for (const char* name :
         {"scoreTxt", "bestScoreTxt", "endScoreTxt", "reviveButton", "reviveImg", "restButton", "reviveCaption",
          "homeUI", "EndUI", "EndTxt", "highSTxt", "highStTxt", "highSMathTxt", "curLvlTxt", "nxtLvlTxt", "tutoTxt",
          "comboTxt", "plusAnimTxt", "LvlsTxt", "pwrButton", "pwrImg", "pwrSliderImg", "ProgressSlider", "SliImg",
          "sliderBGImage", "arrows", "nomTuto", "hand0", "hand0St", "hand", "hand2", "hand3", "handCl", "pwrHand",
          "mathPanel", "homeTxt", "lvlCompParts", "OptionsPanel", "CreditsPanel", "RateUI", "infoTxt",
          "EndlessMode", "StatcMode", "LevelsMode", "LEndUI", "ReviveRequest", "ContinueEnd", "nightModeSwitch",
          "LoadBlacks", "MathLevel", "SfxOnf", "Starter", "PrefsDelete", "Rated", "tickSound", "matchSound",
          "whipSound", "clearSound", "clickSound", "LvlCompSound", "LvlCompletedSound", "LvlLostSound"})
        EXPECT_NE(h.Obj(name), nullptr) << name;
    // These compare addresses: the field must point at the very object the name finds, not merely
    // at one of the same kind.
    EXPECT_EQ(bm.scoreTxt, h.Comp<eng::Text>("scoreTxt"));
    EXPECT_EQ(bm.reviveButton, h.Obj("reviveButton"));
    EXPECT_EQ(sc.homeUI, h.Comp<eng::FadePanel>("homeUI"));

    // The second scene runs the same board code, and here the erase flag tells the two apart.
    SceneHarness erase("BlockCutErase", 1, kReturning);
    EXPECT_FALSE(erase.bm().eraseMode);
}

// A pooled effect that stays switched on after it has played is never handed out again, and
// its pool grows by a copy per showing; a fresh copy left behind is a leak of its own.
TEST(StackriseScene, EveryEffectEndsOnceItHasPlayed) {
    SceneHarness h("Stackrise", 1, kReturning);
    h.Step();
    BoardManager& bm = h.bm();
    struct Case {
        const char* name;
        std::vector<eng::SceneObject*>* pool;  // null: a fresh copy that removes itself
        const eng::ObjectTemplate* tmpl;
    };
    for (const Case& c : std::initializer_list<Case>{{"row sweep", &bm.pooledEffectParts, &bm.EffPart},
                                                     {"cube burst", &bm.pooledParts, &bm.ExpPart},
                                                     {"coin", &bm.pooledCoinDrops, &bm.coinDropPref},
                                                     {"column sweep", nullptr, &bm.ClEffPart},
                                                     {"black burst", nullptr, &bm.BExpPart}}) {
        SCOPED_TRACE(c.name);
        // The size is taken before the first showing, so the later comparison catches growth by
        // even one copy.
        const std::size_t pooled = c.pool ? c.pool->size() : 0;
        // Several showings are needed because an effect that stays on does its harm at the next
        // request, when the pool has to add a copy.
        for (int showing = 0; showing < 3; ++showing) {
            eng::SceneObject* fx = c.pool ? eng::GetPooled(bm.scene(), *c.pool, *c.tmpl) : bm.scene().Instantiate(*c.tmpl);
            ASSERT_NE(fx, nullptr);
            fx->SetActive(true);
            h.StepSeconds(1.0);
            if (c.pool) {
                EXPECT_FALSE(fx->activeSelf());
                // Reuse switches just the root back on. A part that had switched itself off would
                // stay dark at the next showing, so the parts must remain on beneath the inactive
                // root.
                for (eng::SceneObject* part : fx->children()) EXPECT_TRUE(part->activeSelf()) << part->name;
            }
        }
        if (c.pool) {
            EXPECT_EQ(c.pool->size(), pooled);
        } else {
            // The lookup goes by the template's name, so one copy left over from the three
            // showings is enough to fail it.
            EXPECT_EQ(h.Obj(c.tmpl->name), nullptr);
        }
    }
}

TEST(StackriseScene, FirstLaunchStartsARisingGameWithTheTutorial) {
    // No stored values are passed, which is what makes this a first launch.
    SceneHarness h("Stackrise");
    h.StepSeconds(1.0);
    BoardManager& bm = h.bm();
    ShapeChecker& sc = h.sc();
    EXPECT_TRUE(bm.tetMode);
    EXPECT_TRUE(bm.tutoing);
    EXPECT_FALSE(sc.homeUI->gameObject().activeSelf());
    EXPECT_TRUE(sc.gameplayStart);
    EXPECT_TRUE(bm.canDraw);
    EXPECT_EQ(RowsFilled(bm), 3);
    // The tutorial offer, with only the middle shape left on display.
    EXPECT_EQ(OfferIndices(h), (std::vector<int>{13, 20, 22}));
    // Being in the offer and being on display are separate states: the three shapes are dealt
    // together, and the outer two wait hidden.
    EXPECT_FALSE(sc.CurrMinos[0]->OnDisplay());
    EXPECT_TRUE(sc.CurrMinos[1]->OnDisplay());
    EXPECT_FALSE(sc.CurrMinos[2]->OnDisplay());
    EXPECT_EQ(h.TextOf("tutoTxt"), "Draw these shapes below to erase");
    // The tutorial places its shape at x 2.0, slightly off the 2.1 that the middle slot has in a
    // normal deal.
    EXPECT_EQ(sc.CurrMinos[1]->transform().position(), eng::Vec3(2.0f, 0.5f, 9.5f));
}

TEST(StackriseScene, StoredStageTwoGivesFiveRowsAndTheHomeScreenFirst) {
    // The stage alone, without a high score, also counts as progress and keeps the tutorial away.
    SceneHarness h("Stackrise", 3, {{PrefKeys::Stage, 2}});
    h.Step();
    ShapeChecker& sc = h.sc();
    EXPECT_TRUE(sc.homeUI->gameObject().activeSelf());
    // The stored stage counts from 0 and the screen from 1, so a stored 2 reads as 3.
    EXPECT_EQ(h.TextOf("highSTxt"), "Stage\n3");
    h.Tap("EndlessMode");
    h.StepSeconds(1.0);
    BoardManager& bm = h.bm();
    EXPECT_FALSE(sc.homeUI->gameObject().activeSelf());
    EXPECT_FALSE(bm.tutoing);
    EXPECT_EQ(RowsFilled(bm), 5);
    EXPECT_TRUE(bm.canDraw);
    // A random offer of three different shapes from the rising mode's range.
    auto offer = OfferIndices(h);
    ASSERT_EQ(offer.size(), 3u);
    EXPECT_TRUE(offer[0] != offer[1] && offer[1] != offer[2] && offer[0] != offer[2]);
    // 32 is the exclusive upper bound of the rising mode's range. The lower bound depends on the
    // board's height and is not checked here.
    for (int p : offer) EXPECT_LT(p, 32);
    EXPECT_TRUE(sc.Filled);
}

TEST(StackriseScene, SameSeedAndTouchesReplayTheSameGame) {
    // Each call builds its own harness, so two runs share nothing but the seed, the stored values
    // and the touches.
    auto play = [](std::uint64_t seed) {
        SceneHarness h("Stackrise", seed, kReturning);
        h.Step();
        h.Tap("StatcMode");
        h.StepSeconds(1.0);
        // A few traces along the bottom; whatever they match, the outcome is the seed's.
        h.Trace({"(0, 0)", "(1, 0)"});
        // The wait lets the chain after a trace finish, so that the next trace does not fall into
        // a time when drawing is locked.
        h.StepSeconds(2.0);
        h.Trace({"(0, 1)", "(0, 2)", "(0, 3)"});
        h.StepSeconds(2.0);
        std::string state = h.TextOf("scoreTxt") + "|";
        for (int p : OfferIndices(h)) state += std::to_string(p) + ",";
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 9; ++r) {
                auto* cube = h.bm().allBlocks[c][r];
                auto* k = cube->GetComponent<CubeMan>();
                // One letter per slot, column by column, 54 in total. Black is tested before
                // double, so a cube with both flags is written as b.
                state += cube->activeSelf() ? (k->BlackBlock ? 'b' : k->DoubleBlock ? 'd' : 'o') : '.';
            }
        return state;
    };
    EXPECT_EQ(play(7), play(7));
    // Without this check, a game that ignored its seed would pass the line above.
    EXPECT_NE(play(7), play(8));
}

TEST(StackriseScene, AGameReachesItsEndAndTheRestartControlStartsAnother) {
    SceneHarness h("Stackrise", 2, kReturning);
    h.Step();
    h.Tap("StatcMode");
    h.StepSeconds(1.0);
    BoardManager& bm = h.bm();
    ShapeChecker& sc = h.sc();
    // Nothing on the full board of black cubes can take a shape: no moves left.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 9; ++r) bm.allBlocks[c][r]->GetComponent<CubeMan>()->BlackBlock = true;
    sc.Filled = false;
    // Called directly, with no trace before it. The verdict has to be there when the call returns,
    // since no frame is stepped before the next check.
    bm.FreshFitCheck();
    EXPECT_TRUE(bm.gameOver);
    EXPECT_EQ(h.TextOf("EndTxt"), "NO MOVES LEFT");
    h.StepSeconds(1.5);
    EXPECT_TRUE(sc.EndUI->gameObject().activeSelf());
    EXPECT_TRUE(h.Obj("reviveButton")->activeSelf());

    // Declining the revive swaps the buttons: restart becomes available once the revive offer has
    // gone.
    h.Tap("ContinueEnd");
    EXPECT_FALSE(h.Obj("reviveButton")->activeSelf());
    EXPECT_TRUE(h.Obj("restButton")->activeSelf());
    h.Tap("LEndUI");
    h.StepSeconds(1.6);
    EXPECT_FALSE(sc.EndUI->gameObject().activeSelf());
    EXPECT_FALSE(bm.gameOver);
    // The restart stays in the mode that was being played, hence the nine full rows checked next.
    EXPECT_TRUE(bm.staticMode);
    EXPECT_EQ(RowsFilled(bm), 9);
    EXPECT_EQ(sc.CurrMinos.size(), 3u);
    EXPECT_TRUE(bm.canDraw);
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::From), 1);
}

namespace {

// Where the first shape on display that fits can be traced, as cube names; empty if none.
std::vector<std::string> FindMove(BoardManager& bm, ShapeChecker& sc) {
    ShapeRules::FitGrid grid;
    // The search covers the full board height, in either mode.
    grid.height = 9;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 9; ++r) {
            auto* cube = bm.allBlocks[c][r]->GetComponent<CubeMan>();
            // An inactive slot and a black cube block a shape alike.
            grid.usable[c][r] = cube->gameObject().activeSelf() && !cube->BlackBlock;
        }
    for (BlockParent* t : sc.CurrMinos) {
        // A hidden shape can still be listed in the offer, but a trace cannot match it, so a move
        // built from it would miss.
        if (!t->OnDisplay()) continue;
        auto fit = ShapeRules::FindFit(grid, t->diffs);
        if (!fit) continue;
        std::vector<std::string> names{BoardManager::SlotName(fit->column, fit->row)};
        float x = fit->column, z = fit->row;
        // Steps are previous minus next, so subtracting one moves on to the next cube. An L with
        // steps (0, 0, -1), (0, 0, -1), (-1, 0, 2) anchored at (4, 6) gives (4, 7), (4, 8) and (5,
        // 6).
        for (const eng::Vec3& step : t->diffs) {
            // Rounding at each step stops float error from building up and protects the cast
            // below, which truncates: 2.9999998 would otherwise become column 2.
            x = ShapeRules::RoundHalfEven(x - step.x);
            z = ShapeRules::RoundHalfEven(z - step.z);
            names.push_back(BoardManager::SlotName(static_cast<int>(x), static_cast<int>(z)));
        }
        return names;
    }
    return {};
}

}  // namespace

TEST(StackriseScene, ABotPlaysGamesToTheirEndsAndRestarts) {
    // The bot traces the first shape that fits at its first place; it clears rows only by
    // chance, so a rising game soon reaches the top. The chain must always hand tracing back.
    struct Case {
        const char* mode;
        int games;
        int cutsAtLeast;
    };
    for (const Case& c : {Case{"EndlessMode", 2, 8}, Case{"StatcMode", 1, 4}}) {
        SceneHarness h("Stackrise", 4, {{PrefKeys::Stage, 3}, {PrefKeys::HighScoreSt, 1}});
        h.Step();
        h.Tap(c.mode);
        h.StepSeconds(1.0);
        int ends = 0, cuts = 0, stalled = 0;
        // A turn may be a trace, a restart or a single waiting frame, hence the generous 4000. A
        // trace that keeps missing leaves board and offer unchanged, so the same move is found
        // again until 200 cuts end the loop and the check on ends fails.
        for (int turn = 0; turn < 4000 && ends < c.games && cuts < 200; ++turn) {
            BoardManager& bm = h.bm();
            ShapeChecker& sc = h.sc();
            // A completed level counts as an end too, but the end text is checked for a lost game
            // alone.
            if (bm.gameOver || bm.lvlCompleted) {
                h.StepSeconds(1.5);
                if (bm.gameOver) {
                    EXPECT_EQ(h.TextOf("EndTxt"), bm.staticMode ? "NO MOVES LEFT" : "BLOCKS SURPASSED TOP") << c.mode;
                }
                // The revive offer need not be showing at an end. Where it is, it must be declined
                // before the restart button can be expected.
                if (h.Obj("reviveButton")->activeInHierarchy()) h.Tap("ContinueEnd");
                ASSERT_TRUE(h.Obj("restButton")->activeInHierarchy()) << c.mode;
                h.Tap("LEndUI");
                h.StepSeconds(1.6);
                ++ends;
                EXPECT_FALSE(bm.gameOver) << c.mode;
                EXPECT_FALSE(sc.EndUI->gameObject().activeSelf()) << c.mode;
                continue;
            }
            if (!bm.canDraw) {
                // Counts frames in a row without drawing and is reset once drawing is back. The
                // 300th such frame aborts the test, so a stuck chain is reported as such and not
                // as too few ends.
                ASSERT_LT(++stalled, 300) << c.mode << ": tracing never came back";
                h.Step();
                continue;
            }
            stalled = 0;
            auto move = FindMove(bm, sc);
            // When no shape on display fits, the game should already be over. Open drawing with no
            // move means that the fit check and this search disagree.
            ASSERT_FALSE(move.empty()) << c.mode << ": tracing is allowed but nothing on offer fits";
            h.Trace(move);
            ++cuts;
        }
        EXPECT_GE(cuts, c.cutsAtLeast) << c.mode;
        EXPECT_EQ(ends, c.games) << c.mode;
    }
}
