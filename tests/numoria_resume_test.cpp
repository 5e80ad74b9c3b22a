// The number puzzle's game in progress across launches: a resumed game plays on exactly as the
// one that never left, the home menu offers it until a new game or the game's end drops it,
// and a damaged record is dropped with one warning while the rest of the store stays.
#include "numoria_fixture.h"

#include <functional>

#include "engine/prefs/Prefs.h"
#include "game/common/SceneOps.h"
#include "game/numoria/NumoriaPlayer.h"
#include "game/numoria/NumoriaRules.h"
#include "game/numoria/NumoriaSave.h"

using numtest::Numoria;

namespace {

using Prefs = std::vector<std::pair<std::string, int>>;
const std::string kSlot = BoardManagerB::SaveSlot();

// Touches, one by one, cubes that add up to the target, then lets the chain run to the next
// target; false when the board holds no sum or the chain stalls.
bool PlayMove(Numoria& n) {
    std::vector<numoria::Cell> cells;
    for (int c = 0; c < n.bm->width; ++c)
        for (int r = 0; r < NumoriaRules::kDrawRows; ++r)
            if (n.bm->On(c, r)) cells.push_back({c, r, n.At(c, r)->number});
    const std::vector<int> pick = numoria::FindSumSet(cells, n.bm->numberGoal);
    if (pick.empty()) return false;
    for (int i : pick) {
        const numoria::Cell& cell = cells[static_cast<std::size_t>(i)];
        n.h.Down(BoardManagerB::SlotName(cell.column, cell.row));
        n.h.Up();
    }
    return n.RunChain(10) && !n.bm->gameOver;
}

void PlayOn(Numoria& n, int moves) {
    for (int i = 0; i < moves; ++i) ASSERT_TRUE(PlayMove(n)) << "move " << i;
}

// What the player sees of the game: every slot, the score, the target and the level's bar.
std::string Snapshot(const Numoria& n) {
    std::string s;
    for (int r = BoardManagerB::kRows - 1; r >= 0; --r) {
        for (int c = 0; c < n.bm->width; ++c) s += n.bm->On(c, r) ? static_cast<char>('0' + n.At(c, r)->number) : '.';
        s += '\n';
    }
    s += "score " + std::to_string(n.bm->Score) + " target " + std::to_string(n.numberGoalShown()) + " level " +
         std::to_string(n.bm->lvlNum) + " bar " + std::to_string(n.sc->ProgressSlider->value()) + " time " +
         std::to_string(n.bm->timeMode) + " levels " + std::to_string(n.bm->levelMode);
    return s;
}

void CopyStore(const eng::Prefs& from, eng::Prefs& to) {
    to.DeleteAll();
    for (const auto& [k, v] : from.All()) to.SetInt(k, v);
    if (auto read = from.ReadRecord(kSlot); read.record) to.WriteRecord(kSlot, read.record->version, read.record->data);
}

// A later launch on the same store, up to the home menu.
void Relaunch(Numoria& n) { n.Load(false); }

}  // namespace

TEST(NumoriaResume, PlaysOnExactlyAsTheGameNeverLeft) {
    struct Case {
        const char* name;
        const char* control;
        int before, after;
        Prefs stored;
    };
    const Prefs returning{{"HighScoreB", 50}, {"LangState", 2}};
    // Level 6 has a bar long enough for the moves of the case.
    const Case cases[] = {{"classic", "PlayClassic", 4, 6, returning},
                          {"time", "PlayTime", 3, 4, returning},
                          {"levels", "PlayLevels", 3, 4, {{"HighScoreB", 50}, {"LangState", 2}, {"LvlNum", 5}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Numoria played(c.stored, "en", 11);
        Relaunch(played);
        played.StartFromHome(c.control);
        PlayOn(played, c.before);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(played.h.prefs.ReadRecord(kSlot).record) << "no game was kept at the end of the turn";

        // Another engine with another seed: the record alone must carry the game's draws.
        Numoria resumed(c.stored, "en", 97);
        CopyStore(played.h.prefs, resumed.h.prefs);
        const int keptScore = played.bm->Score;
        const int keptLevel = played.bm->lvlNum;
        Relaunch(resumed);
        ASSERT_TRUE(sceneops::Visible(resumed.sc->homeUI)) << "a kept game waits on the home menu";
        EXPECT_EQ(resumed.h.TextOf("continueTxt"), c.control == std::string("PlayLevels")
                                                       ? "CONTINUE Level " + std::to_string(keptLevel + 1)
                                                       : "CONTINUE " + std::to_string(keptScore));
        resumed.h.Tap("PlayContinue");
        resumed.h.Step(10);
        EXPECT_EQ(Snapshot(resumed), Snapshot(played));

        PlayOn(played, c.after);
        PlayOn(resumed, c.after);
        EXPECT_EQ(Snapshot(resumed), Snapshot(played));
    }
}

TEST(NumoriaResume, HomeKeepsTheGameANewGameOrTheEndDropsIt) {
    Numoria n({{"HighScoreB", 50}, {"LangState", 2}}, "en", 5);
    // The classic game the fixture went into is kept from its first turn on.
    PlayOn(n, 2);
    const int score = n.bm->Score;
    ASSERT_GT(score, 0);
    // The game under a later launch's home menu is scenery and writes over nothing.
    Relaunch(n);
    ASSERT_TRUE(sceneops::Visible(n.sc->continueButton));
    n.h.Step(30);
    ASSERT_TRUE(n.bm->SavedScore());
    EXPECT_EQ(*n.bm->SavedScore(), score);
    Relaunch(n);
    ASSERT_TRUE(n.bm->SavedScore());
    EXPECT_EQ(*n.bm->SavedScore(), score);
    n.h.Tap("Options");
    n.h.Tap("Lang");
    EXPECT_EQ(n.h.TextOf("continueTxt"), "SÜRDÜR " + std::to_string(score));
    n.h.Tap("CloseOptions");

    // A mode control asks first; Back, or the back key, leaves the kept game as it was.
    n.h.Tap("PlayEndless");
    ASSERT_TRUE(sceneops::Visible(n.sc->NewGameAsk));
    n.h.Tap("CancelNewGame");
    EXPECT_FALSE(sceneops::Visible(n.sc->NewGameAsk));
    n.h.Tap("PlayTime");
    n.h.Back();
    EXPECT_FALSE(sceneops::Visible(n.sc->NewGameAsk));
    EXPECT_TRUE(sceneops::Visible(n.sc->homeUI));
    ASSERT_TRUE(n.bm->SavedScore());
    EXPECT_EQ(*n.bm->SavedScore(), score);
    // NEW GAME gives it up: the new game takes its place.
    n.h.Tap("PlayEndless");
    n.h.Tap("ConfirmNewGame");
    n.h.Step(10);
    ASSERT_TRUE(n.bm->SavedGameNow());
    EXPECT_EQ(n.bm->SavedGameNow()->score, 0);
    EXPECT_FALSE(n.bm->SavedGameNow()->classicFall);

    // The end drops it: the next launch goes on with nothing.
    n.SetBoard({"1....", "1....", "1....", "1....", "1....", "1....", "1....", "1....", "15555"});
    n.SetGoal(5);
    n.h.Trace({BoardManagerB::SlotName(1, 0)});
    ASSERT_TRUE(n.RunChain());
    ASSERT_TRUE(n.bm->gameOver);
    EXPECT_FALSE(n.h.prefs.ReadRecord(kSlot).record);
    Relaunch(n);
    EXPECT_TRUE(sceneops::Visible(n.sc->homeUI));
    EXPECT_FALSE(sceneops::Visible(n.sc->continueButton));
}

TEST(NumoriaResume, DamagedOrOtherVersionRecordIsDiscardedWithOneWarningAndNothingElse) {
    Numoria source({{"HighScoreB", 50}, {"LangState", 2}}, "en", 5);
    PlayOn(source, 1);
    const auto read = source.h.prefs.ReadRecord(kSlot);
    ASSERT_TRUE(read.record);
    const std::string good = read.record->data;
    numoriasave::SavedGame g;
    ASSERT_EQ(numoriasave::Decode(good, 5, g), "");
    auto with = [&g](const std::function<void(numoriasave::SavedGame&)>& change) {
        numoriasave::SavedGame bad = g;
        change(bad);
        return numoriasave::Encode(bad);
    };
    struct Case {
        const char* name;
        int version;
        std::string bytes;
        const char* named;
    };
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x10;
    const Case cases[] = {
        {"older format", numoriasave::kFormatVersion - 1, good, "format 0"},
        {"cut short", numoriasave::kFormatVersion, good.substr(0, 40), "checksum"},
        {"one byte flipped", numoriasave::kFormatVersion, flipped, "damaged"},
        {"not a save at all", numoriasave::kFormatVersion, "hello", "too short"},
        {"a number no cube has", numoriasave::kFormatVersion,
         with([](auto& s) { s.board[0][0] = {true, 7, 5}; }), "cube (0, 0) has the number 7"},
        {"another board's width", numoriasave::kFormatVersion, with([](auto& s) { s.width = 6; }), "6 columns wide"},
        {"an empty board", numoriasave::kFormatVersion,
         with([](auto& s) {
             for (auto& column : s.board)
                 for (auto& k : column) k.on = false;
         }),
         "board is empty"},
        {"bar past its maximum", numoriasave::kFormatVersion,
         with([](auto& s) {
             s.barMax = 8;
             s.barValue = 9;
         }),
         "bar value"},
    };
    const Prefs stored{{"HighScoreB", 50}, {"LangState", 2}, {"sfx", -80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Numoria n(stored, "en", 5);
        n.h.prefs.WriteRecord(kSlot, c.version, c.bytes);
        // The rating counter counts the home menu's showing; everything else must stay.
        n.h.prefs.SetInt("RateCheck", 1);
        auto before = n.h.prefs.All();
        LogCapture log;
        Relaunch(n);
        int warnings = 0;
        for (const std::string& line : log.lines) {
            if (line.find("saved game \"" + kSlot + "\"") == std::string::npos) continue;
            ++warnings;
            EXPECT_NE(line.find(c.named), std::string::npos) << line;
            EXPECT_NE(line.find("discarded"), std::string::npos) << line;
        }
        EXPECT_EQ(warnings, 1);
        EXPECT_FALSE(n.h.prefs.ReadRecord(kSlot).record);
        EXPECT_FALSE(n.bm->SavedScore());
        EXPECT_FALSE(sceneops::Visible(n.sc->continueButton));
        n.h.prefs.SetInt("RateCheck", 1);
        EXPECT_EQ(n.h.prefs.All(), before);
    }
}
