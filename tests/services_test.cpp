// The game services' stand-ins and the block-shape puzzle's reports to them: the sign-in and
// its status lines, the point and line achievements, the leaderboards and their screens, the
// review flow, the analytics lines, and records that survive a reopen or a damaged table.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/GameServices.h"
#include "engine/ui/Widgets.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/StackriseScene.h"
#include "game/stackrise/AnalyticsSc.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/GPGSIds.h"
#include "game/stackrise/ShapeChecker.h"
#include "support/SceneHarness.h"
#include "support/StackriseFixtures.h"

#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;
using Prefs = std::vector<std::pair<std::string, int>>;

// The puzzle's scene with services attached, built again so it sees them from the start.
struct ServicesScene {
    // The order of these two members matters: services is built first and destroyed last, so it
    // outlives the harness whose engine it is attached to.
    std::unique_ptr<eng::GameServices> services;
    SceneHarness h;

    // The stored preferences go into the harness before any scene starts, so each test chooses its
    // starting records here. An empty analyticsFile is the default; the analytics tests pass a
    // real path.
    explicit ServicesScene(Prefs stored = {}, bool offline = false, fs::path analyticsFile = {})
        : services(eng::GameServices::InMemory(offline, std::move(analyticsFile))),
          h(kStackriseSceneName, 1, std::move(stored)) {
        services->Attach(h.engine);
        h.engine.LoadSceneNow(kStackriseSceneName);
    }
    // Reads the service records rather than the screen. The result is a set, so tests compare the
    // whole collection of unlocked ids, extras included, whatever order the records list them in.
    std::set<std::string> Unlocked() const {
        std::set<std::string> out;
        for (const auto& a : services->records().Achievements())
            if (a.unlocked) out.insert(a.id);
        return out;
    }
    // An object that is not found counts as not shown, the same as an inactive one, so a false
    // answer alone does not prove that the name exists.
    bool Shown(const char* name) {
        eng::SceneObject* o = h.Obj(name);
        return o && o->activeInHierarchy();
    }
};

// Past the sign-in (0.85 s + its answer) and both achievement checks (1 s and 1.2 s later).
constexpr double kAfterChecks = 2.6;

// Each line must be a complete JSON value: parse throws on a partial or blank line, which fails
// the calling test. A file that cannot be opened gives an empty list.
std::vector<nlohmann::json> JsonLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// ---- achievements ----

struct PointCase {
    // Stored under HighScoreSt before the scene starts.
    int staticBest;
    // The complete set expected, so an achievement granted too early fails the case as surely as a
    // missing one.
    std::set<std::string> unlocked;
};

TEST(ServicesAchievements, PointAchievementsFollowTheStaticBestInOrder) {
    // The rows probe the edges: 499 earns nothing and 500 earns the first, so a threshold counts
    // as reached when equalled. 2500 passes 500, 1000 and 2000 but not 3000, so one check must
    // grant every threshold passed and not just the highest.
    const std::vector<PointCase> cases = {
        {0, {}},
        {499, {}},
        {500, {GPGSIds::achievement_500_points}},
        {2500, {GPGSIds::achievement_500_points, GPGSIds::achievement_1000_points, GPGSIds::achievement_2000_points}},
        {5000,
         {GPGSIds::achievement_500_points, GPGSIds::achievement_1000_points, GPGSIds::achievement_2000_points,
          GPGSIds::achievement_3000_points, GPGSIds::achievement_4000_points, GPGSIds::achievement_5000_points}},
    };
    for (const PointCase& c : cases) {
        // A rising best alone earns no point achievement.
        ServicesScene s({{PrefKeys::HighScoreSt, c.staticBest}, {PrefKeys::HighScore, 9000}, {PrefKeys::Stage, 1}});
        s.h.StepSeconds(kAfterChecks);
        // Without a completed sign-in the rows for 0 and 499 would pass for the wrong reason,
        // since nothing could have been unlocked at all.
        EXPECT_TRUE(s.h.sc().loginSuccessful);
        EXPECT_EQ(s.Unlocked(), c.unlocked) << "static best " << c.staticBest;
    }
}

// The two inputs are judged independently: the line achievements follow upAch, and the last one
// follows the Zorvu preference.
struct LineCase {
    int upAch;
    int zorvu;
    std::set<std::string> unlocked;
};

TEST(ServicesAchievements, LineAchievementsFollowTheBestComboAndZorvu) {
    const std::string three = GPGSIds::achievement_clear_three_lines, four = GPGSIds::achievement_clear_four_lines,
                      five = GPGSIds::achievement_clear_five_lines, six = GPGSIds::achievement_clear_six_lines,
                      seven = GPGSIds::achievement_clear_seven_lines, zorvu = GPGSIds::achievement_zorvu;
    // Grants add up from three: an upAch of 5 gives three, four and five. Seven is the top step,
    // so 12 gives the same five line achievements as 7. The row {0, 1} shows that Zorvu needs no
    // combo.
    const std::vector<LineCase> cases = {
        {2, 0, {}},
        {3, 0, {three}},
        {5, 0, {three, four, five}},
        {7, 0, {three, four, five, six, seven}},
        {12, 1, {three, four, five, six, seven, zorvu}},
        {0, 1, {zorvu}},
        {0, 2, {}},  // only exactly 1 grants it
    };
    for (const LineCase& c : cases) {
        ServicesScene s({{PrefKeys::upAch, c.upAch}, {PrefKeys::Zorvu, c.zorvu}, {PrefKeys::Stage, 1}});
        s.h.StepSeconds(kAfterChecks);
        EXPECT_EQ(s.Unlocked(), c.unlocked) << "upAch " << c.upAch << ", Zorvu " << c.zorvu;
    }
}

TEST(ServicesAchievements, ZorvuTappedBeforeSignInIsReportedAfterIt) {
    ServicesScene s({{PrefKeys::Stage, 1}});
    // Two steps bring the scene up but stay well short of the sign-in, so the tap lands while
    // reports would still be refused.
    s.h.Step(2);
    s.h.Tap("ZorvuAch");
    EXPECT_FALSE(s.Shown("ZorvuAch"));
    EXPECT_EQ(s.h.prefs.GetInt(PrefKeys::Zorvu), 1);
    // At this point the tap lives only in the preference. The check that runs after the sign-in
    // has to read it from there and report it.
    EXPECT_TRUE(s.Unlocked().empty());
    s.h.StepSeconds(kAfterChecks);
    EXPECT_EQ(s.Unlocked(), std::set<std::string>{GPGSIds::achievement_zorvu});

    // The next scene start keeps the control hidden.
    s.h.engine.LoadSceneNow(kStackriseSceneName);
    s.h.Step();
    EXPECT_FALSE(s.Shown("ZorvuAch"));
}

TEST(ServicesAchievements, ScreenListsUnlockedAndLockedWithTheCondition) {
    // 1200 passes the 500 and 1000 point marks and an upAch of 3 earns the three-line one, which
    // makes the 3 in the count. The 12 is six point achievements, five line achievements and the
    // Zorvu one.
    ServicesScene s({{PrefKeys::HighScoreSt, 1200}, {PrefKeys::upAch, 3}});
    s.h.StepSeconds(kAfterChecks);
    s.h.Tap("AchUI");
    ASSERT_TRUE(s.Shown("achievementsUI"));
    EXPECT_EQ(s.h.TextOf("achCountTxt"), "3 of 12 unlocked");
    // Each row's label is found by the achievement's name followed by " state". A locked row shows
    // its condition there in place of "Unlocked".
    EXPECT_EQ(s.h.TextOf("achievement_1000_points state"), "Unlocked");
    EXPECT_EQ(s.h.TextOf("achievement_2000_points state"), "Reach a best of 2000 in the static mode");
    EXPECT_EQ(s.h.TextOf("achievement_clear_three_lines state"), "Unlocked");
    EXPECT_EQ(s.h.TextOf("achievement_clear_four_lines state"), "Clear four lines in one combo");
    s.h.Tap("CloseAchievements");
    EXPECT_FALSE(s.Shown("achievementsUI"));
}

// Uses the services directly, with no scene or engine. Nothing advances time here, so every answer
// has to arrive inside the call that caused it.
TEST(ServicesAchievements, ReportsToUnknownIdsOrWhileSignedOutFail) {
    auto services = eng::GameServices::InMemory();
    services->DefineAchievements({GPGSIds::achievement_zorvu});
    std::vector<bool> answers;
    auto note = [&answers](bool ok) { answers.push_back(ok); };
    // Refused although the id is defined, because Authenticate has not been called yet.
    services->ReportProgress(GPGSIds::achievement_zorvu, 100, note);
    services->Authenticate([](bool) {});
    services->ReportProgress("achievement_typo", 100, note);
    // Partial progress is a valid report: it answers true but leaves the achievement locked, as
    // the checks below confirm.
    services->ReportProgress(GPGSIds::achievement_zorvu, 40, note);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(services->Achievement(GPGSIds::achievement_zorvu).unlocked);
    // Progress only grows, and 100 unlocks for good.
    services->ReportProgress(GPGSIds::achievement_zorvu, 100, note);
    // A lower report after a higher one must change neither the stored 100 nor the unlocked state.
    services->ReportProgress(GPGSIds::achievement_zorvu, 10, note);
    EXPECT_TRUE(services->Achievement(GPGSIds::achievement_zorvu).unlocked);
    EXPECT_EQ(services->Achievement(GPGSIds::achievement_zorvu).progress, 100);
}

// ---- sign-in ----

TEST(ServicesSignIn, SucceedsOnceAndIsKeptAcrossSceneLoads) {
    ServicesScene s({{PrefKeys::Stage, 1}});
    // 1.3 s is past the sign-in at 0.85 s and its answer, yet early enough that the status line is
    // still on screen. The later 2.1 s step outlasts the message.
    s.h.StepSeconds(1.3);
    EXPECT_TRUE(s.h.sc().loginSuccessful);
    EXPECT_EQ(s.h.TextOf("infoTxt"), "Login Successful");
    EXPECT_EQ(s.h.prefs.GetInt(PrefKeys::logged), 1);
    s.h.StepSeconds(2.1);
    EXPECT_EQ(s.h.TextOf("infoTxt"), "");

    // Already signed in: no message, the checks still run.
    s.h.engine.LoadSceneNow(kStackriseSceneName);
    // The same wait as after the first load, so an empty line here means no message was shown, not
    // that one has already expired.
    s.h.StepSeconds(1.3);
    EXPECT_TRUE(s.h.sc().loginSuccessful);
    EXPECT_EQ(s.h.TextOf("infoTxt"), "");
}

TEST(ServicesSignIn, OfflineShowsConnectionErrorAndNotConnected) {
    // An upAch of 9 would earn all five line achievements once signed in, so the empty set checked
    // at the end shows that nothing was granted offline.
    ServicesScene s({{PrefKeys::Stage, 1}, {PrefKeys::upAch, 9}}, /*offline=*/true);
    s.h.StepSeconds(1.3);
    EXPECT_FALSE(s.h.sc().loginSuccessful);
    EXPECT_EQ(s.h.TextOf("infoTxt"), "connection error");
    s.h.StepSeconds(2.1);
    EXPECT_EQ(s.h.TextOf("infoTxt"), "");

    // Each services screen asked for while signed out: the message, then another sign-in.
    for (const char* control : {"AchUI", "PostScoreOnLeaderBoard"}) {
        // The tap's own message appears at once. The new sign-in attempt then fails within 0.9 s
        // and replaces it with the connection error, and neither screen may open in the meantime.
        s.h.Tap(control);
        EXPECT_EQ(s.h.TextOf("infoTxt"), "Google Play Games not connected") << control;
        s.h.StepSeconds(0.9);
        EXPECT_EQ(s.h.TextOf("infoTxt"), "connection error") << control;
        EXPECT_FALSE(s.Shown("achievementsUI"));
        EXPECT_FALSE(s.Shown("leaderboardsUI"));
        // Lets the error line run out, so the next control's message is judged from a fresh start.
        s.h.StepSeconds(2.5);
    }
    EXPECT_TRUE(s.Unlocked().empty());
    // The logged preference may change only on a successful sign-in; the failed attempts above
    // must leave it at 0.
    EXPECT_EQ(s.h.prefs.GetInt(PrefKeys::logged), 0);
}

// ---- leaderboards ----

TEST(ServicesLeaderboards, PostsTheThreeBestsAndShowsThem) {
    // The math-mode best is left out on purpose; it is written later, while the scene is already
    // running.
    ServicesScene s({{PrefKeys::HighScore, 640}, {PrefKeys::HighScoreSt, 75}, {PrefKeys::Stage, 1}});
    s.h.StepSeconds(kAfterChecks);
    // A best written after the scene started is taken up when the screen is asked for.
    s.h.prefs.SetInt(PrefKeys::HighScoreB, 31);
    s.h.Tap("PostScoreOnLeaderBoard");
    ASSERT_TRUE(s.Shown("leaderboardsUI"));
    EXPECT_EQ(s.h.TextOf("leaderboard_zorvu_classic_leaderboard best"), "640");
    EXPECT_EQ(s.h.TextOf("leaderboard_zorvu_static_mode_leaderboard best"), "75");
    EXPECT_EQ(s.h.TextOf("leaderboard_zorvu_math_mode_leaderboard best"), "31");
    s.h.Back();
    EXPECT_FALSE(s.Shown("leaderboardsUI"));
}

TEST(ServicesLeaderboards, BestsAreKeptAcrossAReopen) {
    TempDir dir;
    {
        // The preferences are opened first because GameServices::Open does not create the store
        // file itself; without that file the records would stay in memory and nothing would
        // survive the reopen. The enclosing block closes both before they are opened again.
        eng::Prefs prefs = eng::Prefs::OpenFile(dir.path());
        auto services = eng::GameServices::Open(dir.path(), false);
        services->Authenticate([](bool) {});
        services->ReportScore(1200, GPGSIds::leaderboard_zorvu_classic_leaderboard, {});
        // Lower than the 1200 already posted, so it must not replace it. The reopened board is
        // expected to give 1200, not the latest score.
        services->ReportScore(800, GPGSIds::leaderboard_zorvu_classic_leaderboard, {});
        services->ReportScore(90, GPGSIds::leaderboard_zorvu_math_mode_leaderboard, {});
        services->ReportProgress(GPGSIds::achievement_500_points, 100, {});
        prefs.SetInt(PrefKeys::HighScore, 1200);
    }
    eng::Prefs prefs = eng::Prefs::OpenFile(dir.path());
    auto services = eng::GameServices::Open(dir.path(), false);
    auto classic = services->Best(GPGSIds::leaderboard_zorvu_classic_leaderboard);
    // Best gives an empty result for a board without a score, as the static board shows below, so
    // this has to stop the test before the value is read.
    ASSERT_TRUE(classic);
    EXPECT_EQ(classic->score, 1200);
    EXPECT_EQ(services->Best(GPGSIds::leaderboard_zorvu_math_mode_leaderboard)->score, 90);
    EXPECT_FALSE(services->Best(GPGSIds::leaderboard_zorvu_static_mode_leaderboard));
    EXPECT_TRUE(services->Achievement(GPGSIds::achievement_500_points).unlocked);
    EXPECT_EQ(prefs.GetInt(PrefKeys::HighScore), 1200);
    // Erasing the preferences leaves what the services hold.
    prefs.DeleteAll();
    EXPECT_EQ(services->Best(GPGSIds::leaderboard_zorvu_classic_leaderboard)->score, 1200);
}

// ---- damaged records ----

void Sql(const fs::path& db, const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(h, sql, nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases it, and err stays null when the statement
    // succeeds. The result is asserted only after the close, so a failing statement does not leave
    // the database open.
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Gives -1 when the query cannot be prepared or yields no row, which keeps a broken query apart
// from a true count of 0.
int Count(const fs::path& db, const std::string& sql) {
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    // Finalizing a null statement does nothing, so this also covers a failed prepare. It has to
    // come before the close, which SQLite refuses while a statement is outstanding.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return n;
}

TEST(ServicesRecords, DamagedTablesAreSetAsideAndThePrefsKept) {
    TempDir dir;
    const fs::path db = dir.path() / "prefs.db";
    {
        // Makes a healthy store first, then closes it at the end of the block so that the damage
        // is written from outside to a file no one holds open.
        eng::Prefs prefs = eng::Prefs::OpenFile(dir.path());
        prefs.SetInt(PrefKeys::HighScore, 77);
        prefs.SetInt(PrefKeys::Stage, 3);
    }
    // One table of the wrong shape, one holding values of the wrong kind.
    Sql(db,
        "CREATE TABLE achievements(name TEXT, n REAL); INSERT INTO achievements VALUES('x', 1.5);"
        "CREATE TABLE leaderboard(board TEXT PRIMARY KEY, score INTEGER NOT NULL, time INTEGER NOT NULL);"
        "INSERT INTO leaderboard VALUES('leaderboard_zorvu_classic_leaderboard', 'lots', 0);");

    // Must exist before Open, since the damage warnings are logged while the records are being
    // opened. Two are expected, one for each table.
    LogCapture log;
    eng::Prefs prefs = eng::Prefs::OpenFile(dir.path());
    auto services = eng::GameServices::Open(dir.path(), false);
    int warnings = 0;
    for (const std::string& line : log.lines)
        if (line.find("is damaged") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 2);

    services->Authenticate([](bool) {});
    services->ReportProgress(GPGSIds::achievement_zorvu, 100, {});
    // A score as low as 5 becomes the best, so the fresh table starts empty and takes nothing over
    // from the damaged row.
    services->ReportScore(5, GPGSIds::leaderboard_zorvu_classic_leaderboard, {});
    EXPECT_TRUE(services->Achievement(GPGSIds::achievement_zorvu).unlocked);
    EXPECT_EQ(services->Best(GPGSIds::leaderboard_zorvu_classic_leaderboard)->score, 5);
    EXPECT_EQ(prefs.GetInt(PrefKeys::HighScore), 77);
    EXPECT_EQ(prefs.GetInt(PrefKeys::Stage), 3);
    // What was there is kept beside the fresh tables, not deleted.
    EXPECT_EQ(Count(db, "SELECT count(*) FROM sqlite_schema WHERE name LIKE 'achievements_damaged_%'"), 1);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM sqlite_schema WHERE name LIKE 'leaderboard_damaged_%'"), 1);
}

TEST(ServicesRecords, NoStoreFileMeansRecordsInMemoryAndNoFileMade) {
    TempDir dir;
    LogCapture log;
    // No preferences are opened beforehand, so the folder holds no store. Open must then log one
    // line, leave the folder as it is and still accept reports.
    auto services = eng::GameServices::Open(dir.path(), false);
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.db"));
    EXPECT_EQ(log.Count("game-service records: "), 1);
    services->Authenticate([](bool) {});
    services->ReportProgress(GPGSIds::achievement_zorvu, 100, {});
    EXPECT_TRUE(services->Achievement(GPGSIds::achievement_zorvu).unlocked);
}

// ---- review ----

TEST(ServicesReview, PromptComesTwoSecondsAfterTheRequestAndIsAskedOnce) {
    ServicesScene s({{PrefKeys::Stage, 1}});
    s.h.Step();
    s.h.bm().ShowTheReview();
    // Brackets the two-second delay: nothing at 1.9 s, the prompt by 2.3 s.
    s.h.StepSeconds(1.9);
    EXPECT_FALSE(s.Shown("reviewUI"));
    s.h.StepSeconds(0.4);
    ASSERT_TRUE(s.Shown("reviewUI"));

    s.h.Tap("ReviewSubmit");  // no star chosen yet: nothing to send
    EXPECT_TRUE(s.Shown("reviewUI"));
    s.h.Tap("ReviewStar4");
    s.h.Tap("ReviewSubmit");
    EXPECT_FALSE(s.Shown("reviewUI"));
    EXPECT_EQ(s.services->records().ReviewCount(), 1);
    // The waiting routine gets one more step after the prompt closes, so that it can notice and
    // finish.
    s.h.Step();
    EXPECT_FALSE(s.h.bm().IsRoutineRunning("StartTheReview"));

    // A player who has rated is not asked again; the flow still ends.
    s.h.bm().ShowTheReview();
    s.h.StepSeconds(2.5);
    EXPECT_FALSE(s.Shown("reviewUI"));
    EXPECT_FALSE(s.h.bm().IsRoutineRunning("StartTheReview"));
}

TEST(ServicesReview, NotNowEndsTheFlowAndAFailedRequestShowsNothing) {
    ServicesScene online({{PrefKeys::Stage, 1}});
    online.h.Step();
    online.h.bm().ShowTheReview();
    online.h.StepSeconds(2.3);
    ASSERT_TRUE(online.Shown("reviewUI"));
    // Declining closes the prompt and ends the routine but stores no review, so the count stays at
    // 0.
    online.h.Tap("ReviewNotNow");
    online.h.Step();
    EXPECT_FALSE(online.Shown("reviewUI"));
    EXPECT_EQ(online.services->records().ReviewCount(), 0);
    EXPECT_FALSE(online.h.bm().IsRoutineRunning("StartTheReview"));

    ServicesScene offline({{PrefKeys::Stage, 1}}, /*offline=*/true);
    offline.h.Step();
    offline.h.bm().ShowTheReview();
    // Well past the two seconds after which a successful request would have shown the prompt.
    offline.h.StepSeconds(3);
    EXPECT_FALSE(offline.Shown("reviewUI"));
    EXPECT_FALSE(offline.h.bm().IsRoutineRunning("StartTheReview"));
}

TEST(ServicesReview, TheBackKeyClosesThePromptAndNothingUnderIt) {
    ServicesScene s({{PrefKeys::Stage, 1}});
    // A running game lies under the prompt, so a back press that went through to it would show as
    // play stopping or the home screen opening.
    StartGame(s.h, "EndlessMode");
    s.h.bm().ShowTheReview();
    s.h.StepSeconds(2.3);
    ASSERT_TRUE(s.Shown("reviewUI"));
    s.h.Back();
    // Leaves time for a wrongly triggered return to the home screen to take effect before the
    // checks.
    s.h.StepSeconds(0.5);
    EXPECT_FALSE(s.Shown("reviewUI"));
    EXPECT_TRUE(s.h.sc().gameplayStart);
    EXPECT_FALSE(s.Shown("homeUI"));
    EXPECT_EQ(s.services->records().ReviewCount(), 0);
}

// ---- analytics ----

TEST(ServicesAnalytics, LevelEventsAreWrittenAsFlushedJsonLines) {
    TempDir dir;
    const fs::path file = dir.path() / "analytics.jsonl";
    ServicesScene s({{PrefKeys::Stage, 1}}, false, file);
    s.h.Step();
    auto* analytics = s.h.Comp<AnalyticsSc>("AnalyticsSc");
    ASSERT_NE(analytics, nullptr);
    // The event reports the board's current stage, so 3 must come out as level_index 3.
    s.h.bm().stage = 3;
    analytics->NextLevel();
    // Read while the file is still open: each event reached the system at once.
    auto lines = JsonLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "next_level");
    EXPECT_EQ(lines[0]["parameters"], nlohmann::json({{"level_index", 3}}));
    // The type is checked first because get would throw on a value that is not a string. The time
    // itself varies, so only its length is compared: 24 characters, with milliseconds and a
    // closing Z.
    ASSERT_TRUE(lines[0]["time"].is_string());
    EXPECT_EQ(lines[0]["time"].get<std::string>().size(), std::string("2024-01-01T00:00:00.000Z").size());

    // Stage 0 is still reported, under a different parameter name from the one next_level uses.
    // The file now holds both events, so the second is appended and does not replace the first.
    s.h.bm().stage = 0;
    analytics->RestartLevel();
    lines = JsonLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["event"], "restart_level");
    EXPECT_EQ(lines[1]["parameters"], nlohmann::json({{"level_restart", 0}}));
}

TEST(ServicesAnalytics, EndScreenRestartReportsNextOrRestartLevel) {
    TempDir dir;
    const fs::path file = dir.path() / "analytics.jsonl";
    ServicesScene s({{PrefKeys::Stage, 1}}, false, file);
    s.h.Step();
    auto* restart = s.h.Comp<eng::Button>("LEndUI");
    ASSERT_NE(restart, nullptr);
    // The same button reports either event; whether these parts are active at the moment of the
    // click decides which. They are therefore set explicitly before each click.
    s.h.sc().lvlCompParts->SetActive(true);  // a stage was just completed
    restart->Click();
    s.h.StepSeconds(2);
    s.h.sc().lvlCompParts->SetActive(false);
    restart->Click();
    auto lines = JsonLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "next_level");
    EXPECT_EQ(lines[1]["event"], "restart_level");
}

TEST(ServicesAnalytics, BadNamesAreDroppedWithAWarning) {
    TempDir dir;
    eng::Analytics analytics(dir.path() / "a.jsonl");
    analytics.Initialize();
    // Capturing starts after Initialize, so the counts below concern only the two rejected events.
    LogCapture log;
    analytics.LogEvent("next level", {{"level_index", 1}});
    // The event name is valid here and only the parameter name is not, since it starts with a
    // digit. The whole event is dropped, not just that parameter, which is why the file ends up
    // empty.
    analytics.LogEvent("next_level", {{"9lives", 1}});
    // Anything still buffered is pushed out first, so an empty file really means that nothing was
    // accepted.
    analytics.Flush();
    EXPECT_EQ(log.Count("analytics: event name \"next level\""), 1);
    EXPECT_EQ(log.Count("analytics: parameter name \"9lives\""), 1);
    EXPECT_TRUE(JsonLines(dir.path() / "a.jsonl").empty());
}

}  // namespace
