// A game in progress kept between launches: a resumed game plays on exactly as the one never
// left, leaving for the menu keeps it and a new game or the game's end drops it, a record that
// cannot be played on is discarded with one warning and nothing else, and a process killed at
// any moment leaves either no save or one that resumes into a sound board.
#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/input/ScreenPoint.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "app/Games.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/common/SceneOps.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/CutSave.h"
#include "game/stackrise/GameSave.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/ShapeRules.h"
#include "support/SceneHarness.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using gamesave::Mode;
using Prefs = std::vector<std::pair<std::string, int>>;

const std::string kRisingSlot = "Stackrise/rising";

std::string SlotOf(Mode m) { return gamesave::SlotName("Stackrise", m); }

// Nothing of the last turn is still on its way: coins, the stage check, the tutorial's steps.
bool Quiet(SceneHarness& h) {
    BoardManager& bm = h.bm();
    ShapeChecker& sc = h.sc();
    if (bm.gameOver || bm.lvlCompleted || sceneops::Shown(sc.EndUI)) return true;
    return sc.gameplayStart && !sc.goin && bm.canDraw && bm.CoinsInFlight() == 0 && !bm.glowing &&
           !bm.IsInvoking("GlowBack") && !bm.IsInvoking("Tuto") && !bm.IsInvoking("Hand2") &&
           !bm.IsInvoking("Hand3") && !bm.IsInvoking("EndTuto");
}

// One move of a player who always takes the first place the first shape on display fits.
// False when the game has ended (or no move is left).
bool PlayMove(SceneHarness& h) {
    if (!h.StepUntil([&] { return Quiet(h); }, 30)) {
        ADD_FAILURE() << "the game never came to rest";
        return false;
    }
    BoardManager& bm = h.bm();
    if (bm.gameOver || bm.lvlCompleted || sceneops::Shown(h.sc().EndUI)) return false;
    const ShapeRules::FitGrid grid = bm.TraceableGrid(BoardManager::kRows);
    std::vector<ShapeRules::Fit> cells;
    for (const BlockParent* shape : h.sc().CurrMinos) {
        if (!shape->OnDisplay()) continue;
        for (int c = 0; c < grid.width; ++c) {
            for (int r = 0; r < grid.height; ++r) {
                if (!ShapeRules::FitsAt(grid, c, r, shape->diffs, &cells)) continue;
                std::vector<std::string> names;
                for (const ShapeRules::Fit& f : cells) names.push_back(BoardManager::SlotName(f.column, f.row));
                h.Trace(names);
                return true;
            }
        }
    }
    return false;
}

// Every slot's kind and marks (switched-off cubes keep theirs), top row first.
std::string Cells(const BoardManager& bm) {
    std::string out;
    for (int r = BoardManager::kRows - 1; r >= 0; --r) {
        for (int c = 0; c < BoardManager::kColumns; ++c) {
            const CubeMan* k = bm.CubeAt(c, r);
            const int bits = (k->gameObject().activeSelf() ? 1 : 0) | (k->BlackBlock ? 2 : 0) | (k->DoubleBlock ? 4 : 0) |
                             (k->rowPow ? 8 : 0) | (k->columnPow ? 16 : 0) | (k->gravityPow ? 32 : 0);
            out += static_cast<char>('0' + bits);
        }
        out += '/';
    }
    return out;
}

std::string Cells(const gamesave::SavedGame& g) {
    std::string out;
    for (int r = 8; r >= 0; --r) {
        for (int c = 0; c < 6; ++c) {
            const gamesave::Cube& k = g.board[c][r];
            const int bits = (k.on ? 1 : 0) | (k.black ? 2 : 0) | (k.dbl ? 4 : 0) | (k.rowPow ? 8 : 0) | (k.columnPow ? 16 : 0) |
                             (k.gravityPow ? 32 : 0);
            out += static_cast<char>('0' + bits);
        }
        out += '/';
    }
    return out;
}

// All a game's later course depends on, as one comparable text.
std::string Snapshot(SceneHarness& h) {
    BoardManager& bm = h.bm();
    ShapeChecker& sc = h.sc();
    std::ostringstream s;
    s << "score=" << bm.Score << " stage=" << bm.stage << " height=" << bm.height << " over=" << bm.gameOver
      << " completed=" << bm.lvlCompleted << " combo=" << bm.upCleared << "/" << bm.comboCounter
      << " counts=" << bm.blackCount << "/" << bm.powerupCount << " revived=" << bm.revieved << " tutorial=" << bm.tutoing
      << "/" << bm.handed << " supply=" << sc.onerLimit << "/" << sc.oner << "/" << sc.fourer << "/" << sc.miniminor;
    if (sc.ProgressSlider) s << " bar=" << sc.ProgressSlider->value() << "/" << sc.ProgressSlider->maxValue;
    if (bm.pwrSliderImg) s << " charge=" << bm.pwrSliderImg->fillAmount;
    s << " offer=";
    for (const BlockParent* t : sc.CurrMinos)
        for (std::size_t i = 0; i < sc.PrefMinos.size(); ++i)
            if (sc.PrefMinos[i] == t) s << i << (t->OnDisplay() ? "" : "h") << ",";
    for (std::uint64_t w : h.engine.random().State()) s << " " << w;
    s << " board=" << Cells(bm);
    // Where each slot's object stands, switched off or not: a later rise or collapse brings
    // those back as they are.
    s << " places=";
    for (int c = 0; c < BoardManager::kColumns; ++c)
        for (int r = 0; r < BoardManager::kRows; ++r) {
            const eng::Vec3 p = bm.allBlocks[c][r]->transform.localPosition;
            s << p.x << "," << p.z << (bm.CubeAt(c, r)->decreasing ? "m" : "") << ";";
        }
    return s.str();
}

std::vector<std::vector<eng::Vec3>> TemplateSteps(SceneHarness& h) {
    std::vector<std::vector<eng::Vec3>> steps;
    for (const BlockParent* t : h.sc().PrefMinos) steps.push_back(t->diffs);
    return steps;
}

// A later launch on the same store: the scene starts again from what is stored.
void Relaunch(SceneHarness& h) {
    ASSERT_TRUE(h.engine.LoadSceneNow("Stackrise"));
    h.Step(2);
}

void CopyStore(const eng::Prefs& from, eng::Prefs& to, const std::string& slot) {
    to.DeleteAll();
    for (const auto& [k, v] : from.All()) to.SetInt(k, v);
    if (auto read = from.ReadRecord(slot); read.record) to.WriteRecord(slot, read.record->version, read.record->data);
}

// The card's shown texts and controls keep clear of each other and inside the card.
void ExpectCardPartsApart(SceneHarness& h, const std::string& card) {
    eng::SceneObject* c = h.Obj(card);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(eng::ScreenPointOf(*c));  // lays the screen out as it stands now
    const auto* cardRect = c->GetComponent<eng::RectTransform>();
    std::vector<std::pair<std::string, eng::Rect>> parts;
    for (eng::SceneObject* o : c->children()) {
        if (!o->activeInHierarchy() || !(o->GetComponent<eng::Text>() || o->GetComponent<eng::Button>())) continue;
        const eng::Rect r = o->GetComponent<eng::RectTransform>()->screenRect;
        EXPECT_TRUE(r.x >= cardRect->screenRect.x - 0.5f && r.x + r.w <= cardRect->screenRect.x + cardRect->screenRect.w + 0.5f &&
                    r.y >= cardRect->screenRect.y - 0.5f && r.y + r.h <= cardRect->screenRect.y + cardRect->screenRect.h + 0.5f)
            << o->name << " leaves its card";
        for (const auto& [name, q] : parts)
            EXPECT_FALSE(r.x < q.x + q.w && q.x < r.x + r.w && r.y < q.y + q.h && q.y < r.y + r.h)
                << o->name << " overlaps " << name;
        parts.emplace_back(o->name, r);
    }
}

void WaitForPlay(SceneHarness& h) {
    ASSERT_TRUE(h.StepUntil([&] { return h.sc().gameplayStart && h.bm().canDraw && !h.sc().goin; }, 10));
}

struct ExactCase {
    const char* name;
    Prefs stored;
    const char* modeControl;  // null: a first launch, whose game starts by itself
    Mode mode;
    int before, after;
    // Saved while the last cut's coins were still on their way to the bar.
    bool coinsInFlight = false;
};

gamesave::SavedGame SavedNow(SceneHarness& h, const std::string& slot) {
    gamesave::SavedGame g;
    if (auto read = h.prefs.ReadRecord(slot); read.record) gamesave::Decode(read.record->data, TemplateSteps(h), g);
    return g;
}

// Into play from the home screen (a first launch goes in by itself), then c.before moves.
void StartAndPlay(SceneHarness& h, const ExactCase& c) {
    h.Step();
    if (c.modeControl) h.Tap(c.modeControl);
    WaitForPlay(h);
    for (int i = 0; i < c.before; ++i) ASSERT_TRUE(PlayMove(h)) << "move " << i;
}

// The moves after the save, played until the board is still.
void PlayOn(SceneHarness& h, int moves) {
    for (int i = 0; i < moves; ++i) PlayMove(h);
    h.StepUntil([&] { return Quiet(h); }, 30);
}

TEST(Resume, PlaysOnExactlyAsTheGameNeverLeft) {
    const ExactCase cases[] = {
        {"rising", {{PrefKeys::Stage, 2}}, "EndlessMode", Mode::Rising, 5, 8},
        {"static", {{PrefKeys::Stage, 1}, {PrefKeys::HighScoreSt, 40}}, "StatcMode", Mode::Static, 6, 8, true},
        {"levels", {{PrefKeys::Stage, 1}}, "LevelsMode", Mode::Levels, 3, 4},
        // Saved between two steps of the tutorial of a first launch.
        {"tutorial", {}, nullptr, Mode::Rising, 1, 5},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string slot = SlotOf(c.mode);
        SceneHarness played("Stackrise", 11, c.stored);
        StartAndPlay(played, c);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(played.StepUntil([&] { return Quiet(played); }, 30));
        for (int more = 0; c.coinsInFlight && SavedNow(played, slot).coinsInFlight == 0; ++more) {
            ASSERT_LT(more, 12) << "no turn ended with coins in the air";
            ASSERT_TRUE(PlayMove(played));
            ASSERT_TRUE(played.StepUntil([&] { return Quiet(played); }, 30));
        }
        ASSERT_TRUE(played.prefs.ReadRecord(slot).record) << "no game was saved at the end of the turn";
        if (c.mode == Mode::Rising && !c.modeControl) {
            EXPECT_TRUE(played.bm().tutoing);
        }

        // Another engine with another seed: the save alone must carry the game's draws.
        SceneHarness resumed("Stackrise", 97, c.stored);
        CopyStore(played.prefs, resumed.prefs, slot);
        const int savedScore = played.bm().Score;
        PlayOn(played, c.after);

        Relaunch(resumed);
        const char* card = c.modeControl ? c.modeControl : "EndlessMode";
        ASSERT_TRUE(sceneops::Visible(resumed.sc().homeUI)) << "a saved game waits on the home screen";
        EXPECT_EQ(resumed.TextOf(std::string(card) + " continue"),
                  c.mode == Mode::Levels ? std::string("CONTINUE") : "CONTINUE " + std::to_string(savedScore));
        ExpectCardPartsApart(resumed, card);
        resumed.Tap(card);
        WaitForPlay(resumed);
        PlayOn(resumed, c.after);
        EXPECT_EQ(Snapshot(resumed), Snapshot(played));
    }
}

// Left in the second between a cut's acceptance and the end of its turn (a menu, a closed
// page, a kill): the turn is kept, and the resumed game plays that cut out as it was made.
TEST(Resume, GameLeftDuringACutPlaysItOutAndGoesOnAsTheGameNeverLeft) {
    const ExactCase cases[] = {
        {"rising", {{PrefKeys::Stage, 2}}, "EndlessMode", Mode::Rising, 4, 6},
        {"static", {{PrefKeys::Stage, 1}, {PrefKeys::HighScoreSt, 40}}, "StatcMode", Mode::Static, 5, 6},
        {"levels", {{PrefKeys::Stage, 1}}, "LevelsMode", Mode::Levels, 2, 3},
        {"tutorial's first cut", {}, nullptr, Mode::Rising, 0, 4},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string slot = SlotOf(c.mode);
        SceneHarness played("Stackrise", 11, c.stored);
        StartAndPlay(played, c);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PlayMove(played));
        ASSERT_FALSE(played.bm().canDraw) << "the cut is still playing out";
        const int scoreBefore = SavedNow(played, slot).score;

        SceneHarness resumed("Stackrise", 97, c.stored);
        CopyStore(played.prefs, resumed.prefs, slot);
        const std::string cutSlot = gamesave::CutSlotName(slot);
        const auto cut = played.prefs.ReadRecord(cutSlot);
        ASSERT_TRUE(cut.record) << "no cut kept when it was accepted";
        resumed.prefs.WriteRecord(cutSlot, cut.record->version, cut.record->data);
        PlayOn(played, c.after);

        LogCapture log;
        Relaunch(resumed);
        EXPECT_EQ(log.Count("saved"), 0) << log.lines.front();
        const char* card = c.modeControl ? c.modeControl : "EndlessMode";
        EXPECT_EQ(resumed.TextOf(std::string(card) + " continue"),
                  c.mode == Mode::Levels ? std::string("CONTINUE") : "CONTINUE " + std::to_string(scoreBefore));
        resumed.Tap(card);
        WaitForPlay(resumed);
        EXPECT_FALSE(resumed.prefs.ReadRecord(cutSlot).record) << "the turn's end keeps the board, not the cut";
        PlayOn(resumed, c.after);
        EXPECT_EQ(Snapshot(resumed), Snapshot(played));
    }
}

// A kept cut that cannot be played on its game is dropped with one warning and the game goes
// on from before it; one tied to an older record of the game (a process ended between the
// two writes) is dropped without a word.
TEST(Resume, CutThatDoesNotBelongOrCannotBePlayedIsDroppedAndTheGameGoesOnBeforeIt) {
    SceneHarness played("Stackrise", 11, {{PrefKeys::Stage, 2}});
    played.Step();
    played.Tap("EndlessMode");
    WaitForPlay(played);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PlayMove(played));
    const auto game = played.prefs.ReadRecord(kRisingSlot);
    const std::string cutSlot = gamesave::CutSlotName(kRisingSlot);
    const auto cut = played.prefs.ReadRecord(cutSlot);
    ASSERT_TRUE(game.record && cut.record);
    const gamesave::SavedGame saved = SavedNow(played, kRisingSlot);
    const std::uint64_t mark = gamesave::RecordMark(game.record->data);
    gamesave::Cell off{-1, -1}, black{-1, -1}, plain{-1, -1};
    for (int col = 0; col < 6; ++col)
        for (int r = 0; r < 9; ++r) {
            const gamesave::Cube& k = saved.board[col][r];
            if (!k.on && off.column < 0) off = {col, r};
            if (k.on && k.black && black.column < 0) black = {col, r};
            if (k.on && !k.black && plain.column < 0) plain = {col, r};
        }
    ASSERT_GE(off.column, 0);
    ASSERT_GE(plain.column, 0);

    struct CutCase {
        const char* name;
        eng::SavedRecord record;
        const char* named;  // null: dropped without a warning
    };
    std::vector<CutCase> cases = {
        {"tied to another record", {gamesave::kCutFormatVersion, gamesave::EncodeCut(mark + 1, {{0, 0}})}, nullptr},
        {"another format", {gamesave::kCutFormatVersion + 1, cut.record->data}, "format 2"},
        {"cut short", {gamesave::kCutFormatVersion, cut.record->data.substr(0, cut.record->data.size() - 1)}, "bytes for"},
        {"not a cut", {gamesave::kCutFormatVersion, "hello, world"}, "not a cut"},
        {"off the board", {gamesave::kCutFormatVersion, gamesave::EncodeCut(mark, {{6, 0}})}, "(6, 0) is off the board"},
        {"a cube twice", {gamesave::kCutFormatVersion, gamesave::EncodeCut(mark, {plain, plain})}, "traced twice"},
        {"a cube that is not on", {gamesave::kCutFormatVersion, gamesave::EncodeCut(mark, {{off.column, off.row}})}, "is not on"},
    };
    if (black.column >= 0)
        cases.push_back({"a black cube",
                         {gamesave::kCutFormatVersion, gamesave::EncodeCut(mark, {{black.column, black.row}})}, "is black"});

    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneHarness h("Stackrise", 5, {{PrefKeys::Stage, 2}});
        h.prefs.WriteRecord(kRisingSlot, game.record->version, game.record->data);
        h.prefs.WriteRecord(cutSlot, c.record.version, c.record.data);
        LogCapture log;
        Relaunch(h);
        EXPECT_EQ(log.Count("saved cut \"" + cutSlot + "\""), c.named ? 1 : 0);
        for (const std::string& line : log.lines) {
            if (!c.named) break;
            EXPECT_NE(line.find(c.named), std::string::npos) << line;
        }
        EXPECT_FALSE(h.prefs.ReadRecord(cutSlot).record);
        EXPECT_EQ(h.prefs.ReadRecord(kRisingSlot).record->data, game.record->data) << "the game itself stays";
        h.Tap("EndlessMode");
        WaitForPlay(h);
        EXPECT_EQ(Cells(h.bm()), Cells(saved));
        EXPECT_EQ(h.bm().Score, saved.score);
    }
}

TEST(Resume, MenuKeepsTheGameANewGameOrTheEndDropsIt) {
    SceneHarness h("Stackrise", 3, {{PrefKeys::Stage, 2}});
    h.Step();
    h.Tap("EndlessMode");
    WaitForPlay(h);
    ASSERT_TRUE(PlayMove(h));
    ASSERT_TRUE(PlayMove(h));
    ASSERT_TRUE(h.StepUntil([&] { return Quiet(h); }, 30));
    const std::string before = Snapshot(h);
    const int score = h.bm().Score;

    h.Back();  // in play the back key leads home, as MENU does
    ASSERT_TRUE(h.StepUntil([&] { return !h.sc().gameplayStart && !h.sc().goin; }, 5));
    EXPECT_TRUE(h.prefs.ReadRecord(kRisingSlot).record);
    EXPECT_TRUE(sceneops::Visible(h.Obj("EndlessMode continue")));
    EXPECT_FALSE(sceneops::Visible(h.Obj("EndlessMode hint")));
    EXPECT_EQ(h.TextOf("EndlessMode continue"), "CONTINUE " + std::to_string(score));
    EXPECT_TRUE(sceneops::Visible(h.Obj("EndlessMode new")));
    EXPECT_EQ(h.TextOf("highSTxt"), "Stage\n3");  // the card's own text stays as it was

    // Going on in the same run rebuilds the same game.
    h.Tap("EndlessMode");
    WaitForPlay(h);
    ASSERT_TRUE(h.StepUntil([&] { return Quiet(h); }, 30));
    EXPECT_EQ(Snapshot(h), before);

    // The end of the game drops it, a revive or not.
    h.bm().TopEnd();
    EXPECT_FALSE(h.prefs.ReadRecord(kRisingSlot).record);
    EXPECT_FALSE(h.bm().SavedScore(Mode::Rising));

    // A revived game is saved again once its next turn ends.
    ASSERT_TRUE(h.StepUntil([&] { return sceneops::Visible(h.bm().reviveButton) && h.sc().EndUI->alpha >= 1; }, 5));
    h.Tap("ReviveRequest");
    ASSERT_TRUE(PlayMove(h));
    ASSERT_TRUE(h.StepUntil([&] { return Quiet(h) && h.prefs.ReadRecord(kRisingSlot).record; }, 30));
    EXPECT_TRUE(h.bm().revieved);

    // Taken up again, its revive stays used: the next loss offers only the restart.
    h.Tap("Starter");
    ASSERT_TRUE(h.StepUntil([&] { return !h.sc().gameplayStart && !h.sc().goin; }, 5));
    Relaunch(h);
    h.Tap("EndlessMode");
    WaitForPlay(h);
    EXPECT_TRUE(h.bm().revieved);
    EXPECT_FALSE(sceneops::Shown(h.bm().reviveButton));
    EXPECT_TRUE(sceneops::Shown(h.bm().restButton));

    // A new game of the mode asks first: kept (by the answer or the back key), the game still
    // waits on its card; agreed, it is dropped.
    h.Tap("Starter");
    ASSERT_TRUE(h.StepUntil([&] { return !h.sc().gameplayStart && !h.sc().goin; }, 5));
    ASSERT_TRUE(sceneops::Visible(h.Obj("EndlessMode new")));
    for (const auto& keep : {std::function<void()>([&] { h.Tap("NewGameKeep"); }), std::function<void()>([&] { h.Back(); })}) {
        h.Tap("EndlessMode new");
        h.StepSeconds(0.5);
        ASSERT_TRUE(sceneops::Visible(h.Obj("NewGameAsk")));
        EXPECT_FALSE(h.sc().gameplayStart || h.sc().goin);
        keep();
        h.StepSeconds(0.5);
        EXPECT_FALSE(sceneops::Visible(h.Obj("NewGameAsk")));
        EXPECT_FALSE(h.sc().gameplayStart || h.sc().goin);
        EXPECT_TRUE(h.prefs.ReadRecord(kRisingSlot).record);
        EXPECT_TRUE(sceneops::Visible(h.Obj("EndlessMode continue")));
    }
    h.Tap("EndlessMode new");
    h.Step();
    h.Tap("NewGameStart");
    WaitForPlay(h);
    EXPECT_EQ(h.bm().Score, 0);
    EXPECT_FALSE(h.prefs.ReadRecord(kRisingSlot).record);
    h.Tap("Starter");
    ASSERT_TRUE(h.StepUntil([&] { return !h.sc().gameplayStart && !h.sc().goin; }, 5));
    EXPECT_TRUE(sceneops::Visible(h.Obj("EndlessMode hint")));
    EXPECT_FALSE(sceneops::Visible(h.Obj("EndlessMode continue")));
}

// A valid record of a rising game a few moves in, and the store it was played with.
struct Played {
    std::string bytes;
    gamesave::SavedGame game;
    std::vector<std::vector<eng::Vec3>> steps;
};

Played PlayASavedGame() {
    SceneHarness h("Stackrise", 5, {{PrefKeys::Stage, 2}});
    h.Step();
    h.Tap("EndlessMode");
    WaitForPlay(h);
    for (int i = 0; i < 3; ++i) PlayMove(h);
    h.StepUntil([&] { return Quiet(h); }, 30);
    Played p;
    p.bytes = h.prefs.ReadRecord(kRisingSlot).record.value_or(eng::SavedRecord{}).data;
    p.steps = TemplateSteps(h);
    EXPECT_EQ(gamesave::Decode(p.bytes, p.steps, p.game), "");
    EXPECT_EQ(gamesave::Encode(p.game), p.bytes) << "what is read writes back the same bytes";
    return p;
}

struct DamageCase {
    const char* name;
    std::function<eng::SavedRecord(const Played&)> make;
    const char* named;  // what the warning must say
};

TEST(Resume, DamagedOrOtherVersionRecordIsDiscardedWithOneWarningAndNothingElse) {
    const Played good = PlayASavedGame();
    ASSERT_FALSE(good.bytes.empty());
    auto with = [&good](std::function<void(gamesave::SavedGame&)> change) {
        gamesave::SavedGame g = good.game;
        change(g);
        return eng::SavedRecord{gamesave::kFormatVersion, gamesave::Encode(g)};
    };
    const DamageCase cases[] = {
        {"older format", [](const Played& p) { return eng::SavedRecord{gamesave::kFormatVersion - 1, p.bytes}; },
         "format 0"},
        {"cut short", [](const Played& p) { return eng::SavedRecord{gamesave::kFormatVersion, p.bytes.substr(0, 40)}; },
         "checksum"},
        {"one byte flipped",
         [](const Played& p) {
             std::string b = p.bytes;
             b[b.size() / 2] ^= 0x10;
             return eng::SavedRecord{gamesave::kFormatVersion, b};
         },
         "damaged"},
        {"not a save at all", [](const Played&) { return eng::SavedRecord{gamesave::kFormatVersion, "hello"}; },
         "too short"},
        {"height out of range", [&](const Played&) { return with([](auto& g) { g.height = 12; }); }, "height 12"},
        {"offer names no template", [&](const Played&) { return with([](auto& g) { g.offer[0].templ = 99; }); },
         "template 99"},
        {"bar past its maximum", [&](const Played&) { return with([](auto& g) { g.barValue = g.barMax + 5; }); },
         "bar value"},
        {"a cube both black and double",
         [&](const Played&) {
             return with([](auto& g) {
                 g.board[2][0].black = true;
                 g.board[2][0].dbl = true;
             });
         },
         "cube (2, 0) is both black and double"},
        {"an empty board",
         [&](const Played&) {
             return with([](auto& g) {
                 for (auto& column : g.board)
                     for (auto& k : column) k = gamesave::Cube{};
             });
         },
         "board is empty"},
        {"a board where no shape has a place",
         [&](const Played&) {
             return with([](auto& g) {
                 for (auto& column : g.board)
                     for (auto& k : column) k = gamesave::Cube{};
                 g.board[0][0].on = true;  // one cube, and single cubes are not on offer
                 for (auto& s : g.offer) s.templ = 20;
             });
         },
         "no shape on offer fits"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneHarness h("Stackrise", 5, {{PrefKeys::Stage, 2}, {PrefKeys::HighScore, 777}, {PrefKeys::sfx, -80}});
        const eng::SavedRecord bad = c.make(good);
        h.prefs.WriteRecord(kRisingSlot, bad.version, bad.data);
        h.prefs.WriteRecord(SlotOf(Mode::Static), gamesave::kFormatVersion, good.bytes);  // another mode's, misfiled
        LogCapture log;
        Relaunch(h);
        int warnings = 0;
        for (const std::string& line : log.lines) {
            if (line.find("saved game \"" + kRisingSlot + "\"") == std::string::npos) continue;
            ++warnings;
            EXPECT_NE(line.find(c.named), std::string::npos) << line;
            EXPECT_NE(line.find("discarded"), std::string::npos) << line;
        }
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(log.Count("saved game \"" + SlotOf(Mode::Static) + "\""), 1) << "a rising game filed as static";
        EXPECT_FALSE(h.prefs.ReadRecord(kRisingSlot).record);
        EXPECT_FALSE(h.bm().SavedScore(Mode::Rising));
        EXPECT_EQ(h.prefs.All(), (Prefs{{PrefKeys::HighScore, 777}, {PrefKeys::Stage, 2}, {PrefKeys::sfx, -80}}));
        EXPECT_TRUE(sceneops::Visible(h.Obj("EndlessMode hint")));
    }
}

// ---- every field of a record at its bounds ----

// The body of a record (all but its checksum) closed with its checksum again, so the checks
// behind the checksum are what a crafted record meets.
std::string Sealed(std::string body) {
    const std::uint32_t sum = gamesave::Checksum(body);
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<char>(sum >> (8 * i)));
    return body;
}

std::string Body(const std::string& record) { return record.substr(0, record.size() - 4); }

// Where in the record the byte of one field stands: the first byte a change of it moves.
std::size_t OffsetOf(const gamesave::SavedGame& g, const std::function<void(gamesave::SavedGame&)>& change) {
    gamesave::SavedGame other = g;
    change(other);
    const std::string a = gamesave::Encode(g), b = gamesave::Encode(other);
    std::size_t at = 0;
    while (at < a.size() && a[at] == b[at]) ++at;
    EXPECT_LT(at + 4, a.size()) << "the change moved no byte of the body";
    return at;
}

// Every kind of slot a board can hold, each in a slot of its own, on the played board: the
// pairing of a mark byte's bits, a picture and a colour with the fields is what is tried.
gamesave::SavedGame WithEveryMark(gamesave::SavedGame g) {
    using gamesave::Colour;
    auto set = [&g](int c, int r, bool black, bool dbl, bool row, bool column, bool gravity, int sprite, Colour colour) {
        gamesave::Cube& k = g.board[c][r];
        k.on = true;
        k.black = black;
        k.dbl = dbl;
        k.rowPow = row;
        k.columnPow = column;
        k.gravityPow = gravity;
        k.sprite = static_cast<std::uint8_t>(sprite);
        k.colour = colour;
    };
    set(0, 0, true, false, false, false, false, 0, Colour::BlackStatic);
    set(1, 0, false, true, false, false, false, 4, Colour::PlainDay);
    set(2, 0, false, false, true, false, false, 2, Colour::Power);
    set(3, 0, false, false, false, true, false, 3, Colour::Power);
    set(4, 0, false, false, false, false, true, 0, Colour::BlackRising);
    set(5, 0, false, false, false, false, false, 0, Colour::PlainDay);
    return g;
}

// Each cube's on, marks, picture and colour, top row first.
std::string Board(const gamesave::SavedGame& g) {
    std::string out;
    for (int r = 8; r >= 0; --r) {
        for (int c = 0; c < 6; ++c) {
            const gamesave::Cube& k = g.board[c][r];
            out += std::to_string(k.on) + std::to_string(k.black) + std::to_string(k.dbl) + std::to_string(k.rowPow) +
                   std::to_string(k.columnPow) + std::to_string(k.gravityPow) + ":" + std::to_string(k.sprite) + ":" +
                   std::to_string(static_cast<int>(k.colour)) + " ";
        }
        out += "/";
    }
    return out;
}

TEST(Resume, EveryMarkPictureAndColourReadsBackAndReachesTheBoard) {
    const Played good = PlayASavedGame();
    using gamesave::Colour;
    gamesave::SavedGame marked = WithEveryMark(good.game);
    // The colours a day board shows as stored; the night ones are read back at least.
    gamesave::SavedGame night = marked;
    night.board[0][0].colour = Colour::BlackNight;
    night.board[5][0].colour = Colour::PlainNight;
    for (const gamesave::SavedGame* g : {&marked, &night}) {
        gamesave::SavedGame read;
        ASSERT_EQ(gamesave::Decode(gamesave::Encode(*g), good.steps, read), "");
        EXPECT_EQ(Board(read), Board(*g));
    }

    SceneHarness h("Stackrise", 5, {{PrefKeys::Stage, 2}});
    h.prefs.WriteRecord(kRisingSlot, gamesave::kFormatVersion, gamesave::Encode(marked));
    Relaunch(h);
    ASSERT_TRUE(h.bm().SavedScore(Mode::Rising));
    h.Tap("EndlessMode");
    WaitForPlay(h);
    EXPECT_EQ(Board(h.bm().CaptureGame()), Board(marked));
}

struct BoundCase {
    std::string name;
    std::string record;
    const char* named;  // what the warning must say; null: a game to play on
    Mode mode = Mode::Rising;
};

// For each field the last good value and the first bad one on each side, and the damage a
// record can only carry in its bytes. A bad one is discarded with one warning naming it and
// nothing else changes; a good one is offered and resumes onto the board it holds.
TEST(Resume, EveryFieldIsCheckedAtItsBoundsBeforeAnyOfItIsUsed) {
    using gamesave::SavedGame;
    const Played good = PlayASavedGame();
    const SavedGame& base = good.game;
    ASSERT_FALSE(base.tutoing);
    ASSERT_GE(base.offer.size(), 1u);
    const int templates = static_cast<int>(good.steps.size());
    const std::string record = gamesave::Encode(base);
    constexpr int kMax = PrefKeys::CountMax;
    std::vector<BoundCase> cases;
    auto with = [&](std::string name, const std::function<void(SavedGame&)>& change, const char* named,
                    Mode mode = Mode::Rising) {
        SavedGame g = base;
        change(g);
        cases.push_back({std::move(name), gamesave::Encode(g), named, mode});
    };
    auto bytes = [&](std::string name, std::string body, const char* named) {
        cases.push_back({std::move(name), Sealed(std::move(body)), named});
    };

    // Whole numbers: lo - 1, lo, hi, hi + 1.
    struct IntField {
        const char* name;
        std::function<int&(SavedGame&)> field;
        long long lo, hi;
    };
    const IntField ints[] = {
        {"level", [](SavedGame& g) -> int& { return g.lvlNum; }, 0, kMax},
        {"height", [](SavedGame& g) -> int& { return g.height; }, 1, 9},
        {"shape limit", [](SavedGame& g) -> int& { return g.onerLimit; }, 0, kMax},
        {"single-cube run", [](SavedGame& g) -> int& { return g.oner; }, 0, kMax},
        {"four-cube run", [](SavedGame& g) -> int& { return g.fourer; }, 0, kMax},
        {"small-shape run", [](SavedGame& g) -> int& { return g.miniminor; }, 0, kMax},
        {"score", [](SavedGame& g) -> int& { return g.score; }, 0, kMax},
        {"next supply score", [](SavedGame& g) -> int& { return g.scoreFiveh; }, 0, kMax},
        {"next milestone", [](SavedGame& g) -> int& { return g.nextScore; }, 0, 64},
        {"coins in flight", [](SavedGame& g) -> int& { return g.coinsInFlight; }, 0, 54},
        {"combo", [](SavedGame& g) -> int& { return g.upCleared; }, 0, 100'000},
        {"combo counter", [](SavedGame& g) -> int& { return g.comboCounter; }, 0, 3},
        {"black count", [](SavedGame& g) -> int& { return g.blackCount; }, -54, 56},
        {"power count", [](SavedGame& g) -> int& { return g.powerupCount; }, -54, 56},
        {"miss count", [](SavedGame& g) -> int& { return g.noMatchCounter; }, 0, 3},
        {"tutorial step", [](SavedGame& g) -> int& { return g.handed; }, 0, 4},
        {"tutorial mark", [](SavedGame& g) -> int& { return g.tutoed; }, 0, 1},
        {"offer names template", [](SavedGame& g) -> int& { return g.offer[0].templ; }, 0, templates - 1},
    };
    for (const IntField& f : ints) {
        for (long long v : {f.lo - 1, f.lo, f.hi, f.hi + 1}) {
            const bool ok = v >= f.lo && v <= f.hi;
            with(std::string(f.name) + " " + std::to_string(v), [&](SavedGame& g) { f.field(g) = static_cast<int>(v); },
                 ok ? nullptr : f.name);
        }
    }
    // The stage sets the bar's maximum; both move together.
    for (int stage : {-1, 0, 10'000, 10'001}) {
        with("stage " + std::to_string(stage),
             [stage](SavedGame& g) {
                 g.stage = stage;
                 g.barMax = gamesave::BarMaxOf(g);
                 g.barValue = 0;
             },
             stage < 0 || stage > 10'000 ? "stage" : nullptr);
    }

    // Fractions: the nearest float past each end, and what is no number at all.
    struct FloatField {
        const char* name;
        std::function<float&(SavedGame&)> field;
        float lo, hi;
    };
    const FloatField floats[] = {
        {"bar value", [](SavedGame& g) -> float& { return g.barValue; }, 0, base.barMax},
        {"power-up charge", [](SavedGame& g) -> float& { return g.charge; }, 0, 1},
        {"combo pitch", [](SavedGame& g) -> float& { return g.comboPitch; }, 0, 10},
        {"combo volume", [](SavedGame& g) -> float& { return g.comboVolume; }, 0, 10},
        {"combo caption width", [](SavedGame& g) -> float& { return g.comboBox.x; }, 0, 4000},
        {"combo caption height", [](SavedGame& g) -> float& { return g.comboBox.y; }, 0, 4000},
        {"sweep depth", [](SavedGame& g) -> float& { return g.effectZ; }, -50, 50},
        {"offer position", [](SavedGame& g) -> float& { return g.offer[0].x; }, -5, 10},
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const FloatField& f : floats) {
        for (float v : {std::nextafter(f.lo, -inf), f.lo, f.hi, std::nextafter(f.hi, inf)}) {
            const bool ok = v >= f.lo && v <= f.hi;
            with(std::string(f.name) + " " + std::to_string(v), [&](SavedGame& g) { f.field(g) = v; }, ok ? nullptr : f.name);
        }
        with(std::string(f.name) + " not a number", [&](SavedGame& g) { f.field(g) = std::nanf(""); }, f.name);
    }
    for (float m : {std::nextafter(base.barMax, 0.0f), std::nextafter(base.barMax, inf)})
        with("bar maximum " + std::to_string(m),
             [m](SavedGame& g) {
                 g.barMax = m;
                 g.barValue = 0;
             },
             "bar maximum");

    // The mode: exactly one of rising and static.
    with("no mode", [](SavedGame& g) { g.tetMode = g.staticMode = false; }, "mode is neither");
    with("both modes", [](SavedGame& g) { g.tetMode = g.staticMode = true; }, "mode is neither");
    auto asStatic = [](SavedGame& g, int height) {
        g.tetMode = false;
        g.staticMode = true;
        g.height = height;
        g.barMax = gamesave::BarMaxOf(g);
        g.barValue = 0;
    };
    with("static at full height", [&](SavedGame& g) { asStatic(g, 9); }, nullptr, Mode::Static);
    with("static below full height", [&](SavedGame& g) { asStatic(g, 8); }, "not 9 in the static mode", Mode::Static);

    with("all-zero random state", [](SavedGame& g) { g.rng = {}; }, "random state is all zero");
    with("one random word", [](SavedGame& g) { g.rng = {0, 0, 0, 1}; }, nullptr);
    with("tutorial without a step",
         [](SavedGame& g) {
             g.tutoing = true;
             g.handed = 0;
         },
         "tutorial runs without a step");
    with("no shape offered", [](SavedGame& g) { g.offer.count = 0; }, "offers no shape");
    with("three shapes offered",
         [](SavedGame& g) {
             while (g.offer.size() < 3) g.offer.push_back(g.offer[0]);
         },
         nullptr);

    // A cube's picture and colour: 1 is the black picture, which goes by colour instead.
    for (int sprite : {0, 1, 2, 4, 5})
        with("picture " + std::to_string(sprite), [sprite](SavedGame& g) { g.board[3][1].sprite = static_cast<std::uint8_t>(sprite); },
             sprite == 1 || sprite == 5 ? "has no picture" : nullptr);
    for (int colour : {5, 6})
        with("colour " + std::to_string(colour),
             [colour](SavedGame& g) { g.board[3][1].colour = static_cast<gamesave::Colour>(colour); },
             colour == 6 ? "has no colour 6" : nullptr);
    // Marks that exclude each other.
    struct Marks {
        const char* name;
        bool black, dbl, row, column;
        const char* named;
    };
    for (const Marks& m : {Marks{"black and double", true, true, false, false, "both black and double"},
                           Marks{"both power marks", false, false, true, true, "both power marks"},
                           Marks{"black with a power mark", true, false, true, false, "black and carries a power mark"},
                           Marks{"double with a power mark", false, true, false, true, "double and carries a power mark"}})
        with(m.name,
             [&m](SavedGame& g) {
                 gamesave::Cube& k = g.board[4][2];
                 k.black = m.black;
                 k.dbl = m.dbl;
                 k.rowPow = m.row;
                 k.columnPow = m.column;
             },
             m.named);
    with("an empty board",
         [](SavedGame& g) {
             for (auto& column : g.board)
                 for (auto& k : column) k = gamesave::Cube{};
         },
         "board is empty");

    // What only the bytes can carry. Every flag reads 0 or 1.
    const std::function<void(SavedGame&)> flags[] = {
        [](SavedGame& g) { g.tetMode = !g.tetMode; },
        [](SavedGame& g) { g.staticMode = !g.staticMode; },
        [](SavedGame& g) { g.levelMode = !g.levelMode; },
        [](SavedGame& g) { g.offer[0].shown = !g.offer[0].shown; },
        [](SavedGame& g) { g.offer[0].fits = !g.offer[0].fits; },
        [](SavedGame& g) { g.filled = !g.filled; },
        [](SavedGame& g) { g.glowPending = !g.glowPending; },
        [](SavedGame& g) { g.pwrShown = !g.pwrShown; },
        [](SavedGame& g) { g.revieved = !g.revieved; },
        [](SavedGame& g) { g.gravityPowered = !g.gravityPowered; },
        [](SavedGame& g) { g.powAdded = !g.powAdded; },
        [](SavedGame& g) { g.gameplayStarted = !g.gameplayStarted; },
        [](SavedGame& g) { g.tutoing = !g.tutoing; },
        [](SavedGame& g) { g.endTutoPending = !g.endTutoPending; },
    };
    for (const auto& flip : flags) {
        const std::size_t at = OffsetOf(base, flip);
        std::string body = Body(record);
        body[at] = 2;
        bytes("flag byte 2 at " + std::to_string(at), body, "neither 0 nor 1");
    }
    // A cube's mark byte: six marks, and the seventh bit is none.
    const std::size_t markAt = OffsetOf(base, [](SavedGame& g) { g.board[3][8].gravityPow = !g.board[3][8].gravityPow; });
    for (int marks : {32, 64, 128}) {
        std::string body = Body(record);
        body[markAt] = static_cast<char>(body[markAt] | marks);
        bytes("mark bits " + std::to_string(marks), body, marks == 32 ? nullptr : "unknown marks");
    }
    {
        const std::size_t countAt = OffsetOf(base, [](SavedGame& g) { g.offer.count = g.offer.count == 1 ? 2 : 1; });
        std::string body = Body(record);
        body[countAt] = 4;
        bytes("four shapes offered", body, "offers 4 shapes");
    }
    {
        // The best-score line: up to 64 bytes, its length before it and the random state after.
        SavedGame g = base;
        g.bestLine = std::string(64, '7');
        const std::string body = Body(gamesave::Encode(g));
        bytes("best line of 64", body, nullptr);
        std::string longer = body;
        longer.insert(longer.size() - 32, "7");
        longer[longer.size() - 32 - 65 - 1] = 65;
        bytes("best line of 65", longer, "more than 64");
    }
    bytes("a byte past the game", Body(record) + '\0', "1 bytes past the game");
    bytes("a byte short", Body(record).substr(0, record.size() - 5), "ends before the game does");

    const Prefs stored = {{PrefKeys::HighScore, 777}, {PrefKeys::Stage, 2}, {PrefKeys::sfx, -80}};
    SceneHarness h("Stackrise", 5, stored);
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string slot = SlotOf(c.mode);
        gamesave::SavedGame read;
        const std::string why = gamesave::Decode(c.record, good.steps, read);
        if (c.named) {
            EXPECT_NE(why.find(c.named), std::string::npos) << why;
        } else {
            EXPECT_EQ(why, "");
        }

        // A game played on may store what it saw; a discarded record changes nothing.
        const Prefs before = h.prefs.All();
        h.prefs.WriteRecord(slot, gamesave::kFormatVersion, c.record);
        LogCapture log;
        Relaunch(h);
        // One line, naming the slot and what is wrong with it.
        ASSERT_EQ(log.lines.size(), c.named ? 1u : 0u) << (log.lines.empty() ? "" : log.lines.front());
        if (c.named) {
            EXPECT_NE(log.lines[0].find("saved game \"" + slot + "\""), std::string::npos) << log.lines[0];
            EXPECT_NE(log.lines[0].find(c.named), std::string::npos) << log.lines[0];
        }
        EXPECT_EQ(h.prefs.All(), before);
        EXPECT_EQ(static_cast<bool>(h.prefs.ReadRecord(slot).record), !c.named);
        EXPECT_EQ(static_cast<bool>(h.bm().SavedScore(c.mode)), !c.named);
        if (c.named) continue;

        // Taken up, the board is the record's.
        ASSERT_TRUE(h.bm().ResumeGame(c.mode));
        WaitForPlay(h);
        EXPECT_EQ(Cells(h.bm()), Cells(read));
        h.prefs.EraseRecord(slot);
    }
}

void Sql(const fs::path& db, const std::string& sql) {
    sqlite3* d = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &d), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(d, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(d);
}

TEST(Resume, SavedGameTableOnDiskKeepsToItselfAndSurvivesHandEdits) {
    TempDir dir;
    const fs::path db = dir.path() / "prefs.db";
    {
        eng::Prefs p = eng::Prefs::OpenFile(dir.path());
        p.SetInt("Stage", 4);
        EXPECT_TRUE(p.WriteRecord(kRisingSlot, 1, std::string("\0\1\2", 3)));
        EXPECT_EQ(p.ReadRecord(kRisingSlot).record->data, std::string("\0\1\2", 3));
        EXPECT_EQ(p.All(), (Prefs{{"Stage", 4}}));  // the preference table never sees it
    }
    // A row of the wrong kind is named and read as no save; the prefs row stays.
    Sql(db, "UPDATE saved_game SET data = 'text' WHERE slot = '" + kRisingSlot + "'");
    {
        eng::Prefs p = eng::Prefs::OpenFile(dir.path());
        const eng::SavedRecordRead read = p.ReadRecord(kRisingSlot);
        EXPECT_FALSE(read.record);
        EXPECT_NE(read.problem.find("not a blob"), std::string::npos) << read.problem;
        EXPECT_EQ(p.GetInt("Stage"), 4);
    }
    // A table of another shape is kept aside with one warning; the preferences stay.
    Sql(db, "DROP TABLE saved_game; CREATE TABLE saved_game(slot TEXT, data TEXT)");
    {
        LogCapture log;
        eng::Prefs p = eng::Prefs::OpenFile(dir.path());
        EXPECT_EQ(log.Count("saved games in "), 1);
        EXPECT_EQ(p.GetInt("Stage"), 4);
        EXPECT_TRUE(p.WriteRecord(kRisingSlot, 1, "x"));
        p.DeleteAll();  // erasing all is a first launch: no game in progress either
        EXPECT_FALSE(p.ReadRecord(kRisingSlot).record);
    }
}

// ---- the real program, killed at chosen moments ----

struct Child {
    pid_t pid = 0;
    int out = -1;  // its stdout
    void Kill() {
        if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
        pid = 0;
        if (out >= 0) close(out);
        out = -1;
    }
    ~Child() { Kill(); }
};

// Reads the child's stdout until a line is that text: false when it ends first or says
// nothing for a minute.
bool WaitForLine(int fd, const std::string& want) {
    std::string line;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 60'000) <= 0) return false;
        char c = 0;
        if (read(fd, &c, 1) != 1) return false;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line == want) return true;
        line.clear();
    }
}

// The kill moments come from this seed: STACKRISE_KILL_SEED when set, else a fixed one.
std::uint64_t KillSeed() {
    const char* text = std::getenv("STACKRISE_KILL_SEED");
    if (!text || !*text) return 22;
    char* end = nullptr;
    const unsigned long long seed = std::strtoull(text, &end, 10);
    if (*end != '\0') ADD_FAILURE() << "STACKRISE_KILL_SEED is not a whole number: " << text;
    return seed;
}

TEST(Resume, KilledAtAnyMomentLeavesNoSaveOrOneThatResumesIntoASoundBoard) {
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    {
        eng::Prefs p = eng::Prefs::OpenFile(data);
        p.SetInt(PrefKeys::Stage, 3);  // home first, then the player picks the rising game
    }
    std::vector<std::vector<eng::Vec3>> steps;
    {
        SceneHarness probe("Stackrise", 1, {{PrefKeys::Stage, 1}});
        steps = TemplateSteps(probe);
    }
    const std::uint64_t seed = KillSeed();
    std::printf("kill moments from seed %llu (STACKRISE_KILL_SEED=%llu replays them)\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    RecordProperty("kill_seed", std::to_string(seed));
    eng::Random rng(seed);
    // What each launch says: the ones after the first resume the game the last one left.
    const std::string said = (dir.path() / "said.txt").string();

    int resumed = 0;
    const int rounds = 6;
    for (int round = 0; round < rounds; ++round) {
        // A game lasts a few hundred frames: the kill lands on the home screen, in a resume,
        // mid-turn or between games.
        const int frame = rng.Range(20, 700);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", killed at frame " +
                     std::to_string(frame));
        // Each launch goes on with what the last one left: the kill may land in a resume too.
        std::vector<std::string> args = {STACKRISE_BINARY, "--headless", "--data-dir",      data,
                                         "--autoplay",     "--games",    "100000",          "--seed",
                                         std::to_string(round + 1),      "--hold-at-frame", std::to_string(frame)};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        posix_spawn_file_actions_t output;
        posix_spawn_file_actions_init(&output);
        posix_spawn_file_actions_adddup2(&output, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&output, pipeFds[0]);
        posix_spawn_file_actions_addopen(&output, 2, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Child game;
        const int spawned = posix_spawn(&game.pid, STACKRISE_BINARY, &output, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&output);
        close(pipeFds[1]);
        game.out = pipeFds[0];
        ASSERT_EQ(spawned, 0);
        ASSERT_TRUE(WaitForLine(game.out, "held at frame " + std::to_string(frame)))
            << "the game stopped or stalled before the frame";
        game.Kill();
        {
            // Its player found no stuck game, no misplaced cube and no shape it could not cut.
            std::ifstream in(said);
            for (std::string line; std::getline(in, line);) {
                EXPECT_EQ(line.find("fault"), std::string::npos) << line;
                EXPECT_EQ(line.find("saved game"), std::string::npos) << line;
            }
        }
        // Restart: the store opens clean, and a save is either absent or plays on.
        LogCapture log;
        eng::Prefs store = eng::Prefs::OpenFile(data, app::GameKeyRanges());
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        const eng::SavedRecordRead read = store.ReadRecord(kRisingSlot);
        ASSERT_EQ(read.problem, "");
        if (!read.record) {
            std::printf("round %d: killed at frame %d, no save\n", round, frame);
            continue;
        }
        gamesave::SavedGame saved;
        ASSERT_EQ(read.record->version, gamesave::kFormatVersion);
        ASSERT_EQ(gamesave::Decode(read.record->data, steps, saved), "");
        std::printf("round %d: killed at frame %d, a save of score %d\n", round, frame, saved.score);

        SceneHarness h("Stackrise", 1);
        CopyStore(store, h.prefs, kRisingSlot);
        Relaunch(h);
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        ASSERT_TRUE(h.bm().SavedScore(Mode::Rising));
        h.Tap("EndlessMode");
        WaitForPlay(h);
        EXPECT_EQ(Cells(h.bm()), Cells(saved));
        EXPECT_EQ(h.bm().Score, saved.score);
        // Every cube on its slot and a shape that fits: the player can go on.
        for (int i = 0; i < 3; ++i) {
            const bool moved = PlayMove(h);
            if (h.bm().gameOver || h.bm().lvlCompleted) break;
            EXPECT_TRUE(moved) << "tracing allowed but no move: " << Snapshot(h);
        }
        ++resumed;
    }
    EXPECT_GT(resumed, 0) << "no round left a game to resume";
}

}  // namespace
