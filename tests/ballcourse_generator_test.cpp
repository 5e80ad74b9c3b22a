// The course generator's rules over many seeds: where chunks, black chunks, diamonds and the
// finish go, the tier sequence, doors, easy courses, every template reachable, lists that run
// out, the stored record and its rebuild, and what the scene builds at start-up.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsBackend.h"
#include "engine/prefs/Prefs.h"
#include "game/ballcourse/CourseRules.h"
#include "game/ballcourse/CourseStart.h"
#include "app/Games.h"
#include "game/common/PrefKeys.h"
#include "game/ballcourse/BallCourseKeys.h"

namespace {

using namespace ballcourse;

// The first three sizes are the tier-1, tier-2 and tier-3 lists and the last is the black chunks,
// so rows run 0 to 11, 0 to 9 and 0 to 4. The out-of-range values stored by the record tests are
// chosen against these sizes.
constexpr TierSizes kLists{12, 10, 5, 4};

// Collects warnings while it lives.
struct Warnings {
    // The sink captures this, so the object must stay where it was built: a copy or move would
    // leave the log writing into the old one. Lines of other levels are dropped while it is
    // installed, not passed on to the previous sink.
    Warnings() {
        previous = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Warning) lines.emplace_back(line);
        });
    }
    // Puts the earlier sink back, so nested collectors must end in reverse order of creation, as
    // locals in one scope do. While an inner one lives, the outer one receives nothing.
    ~Warnings() { eng::Log::SetSink(previous); }
    std::vector<std::string> lines;
    eng::Log::Sink previous;
};

// Every rule a course of the given lists must keep, whatever the draws.
void ExpectSoundCourse(const CourseLayout& c, const TierSizes& lists, const std::string& where) {
    SCOPED_TRACE(where);
    const int chunks = c.easy ? kEasyChunks : kChunks;
    // Stops this helper before the loop indexes past a short list. ASSERT returns only from here,
    // so the calling test goes on with its next seed.
    ASSERT_EQ(static_cast<int>(c.chunks.size()), chunks);
    // The finish lies 15 past the last chunk's z: with five chunks that is 32 + 27 * 4 + 15 = 155,
    // and one chunk less takes off 27, giving 128.
    EXPECT_FLOAT_EQ(c.finishZ, c.easy ? 128.0f : 155.0f);
    int doors = 0, difficulty = 0;
    for (int n = 0; n < chunks; ++n) {
        const PlacedChunk& k = c.chunks[n];
        EXPECT_FLOAT_EQ(k.z, 32.0f + 27.0f * n);
        EXPECT_GE(k.row, 0);
        EXPECT_LT(k.row, lists.Of(k.tier));
        if (n > 0) {
            EXPECT_FALSE(k.tier == Tier::Three && c.chunks[n - 1].tier == Tier::Three) << "chunk " << n;
        }
        doors += IsDoorChunk(k.tier, k.row) ? 1 : 0;
        // The chunk's own cost is added before its black chunk is judged, and the black chunk's
        // extra 1 only afterwards. A running total of 9 with this chunk included still allows a
        // black one and becomes 10; a total of 10 does not.
        difficulty += TierCost(k.tier);
        if (k.black != 0) {
            EXPECT_NE(k.tier, Tier::Three);
            // A tier without a threshold gets 1 << 20, a row no list here reaches, so a black
            // chunk in such a tier fails instead of passing unnoticed.
            EXPECT_GE(k.row, BlackThreshold(k.tier).value_or(1 << 20));
            EXPECT_LE(difficulty, 9) << "a black chunk once the course is past 9";
            EXPECT_GE(k.black, 1);
            EXPECT_LT(k.black, lists.blacks);
            difficulty += 1;
        }
        // No template twice in one course.
        for (int m = 0; m < n; ++m) EXPECT_FALSE(c.chunks[m].tier == k.tier && c.chunks[m].row == k.row);
    }
    EXPECT_LE(doors, 1);
    EXPECT_EQ(c.difficulty, difficulty);
    EXPECT_GE(c.diamonds.size(), 1u);
    EXPECT_LE(c.diamonds.size(), 2u);
    for (const eng::Vec3& d : c.diamonds) {
        EXPECT_LE(std::abs(d.x), 3.5f);
        EXPECT_EQ(d.y, 0.0f);
        // The lower bound is 3 past the first chunk's z of 32. The upper one moves with the last
        // chunk: 140 + 22 = 162 in a full course, 113 + 22 = 135 in an easy one.
        EXPECT_GE(d.z, 35.0f);
        EXPECT_LE(d.z, c.chunks.back().z + 22.0f);
    }
}

TEST(CourseGenerator, EveryCourseKeepsPlacesTiersDoorsBlacksAndDiamonds) {
    struct Case {
        const char* what;
        int storedDifficulty;
        bool storedEasy;
        bool easy;
    };
    // A stored difficulty of 10 still gives a normal course and 11 gives an easy one. The last row
    // shows that a stored easy flag is enough by itself, even at a difficulty of 3.
    const Case cases[] = {
        {"a first course", 0, false, false},
        {"after a course of 10", 10, false, false},
        {"after a course of 11", 11, false, true},
        {"while the stored course is easy", 3, true, true},
    };
    for (const Case& c : cases) {
        for (std::uint64_t seed = 1; seed <= 400; ++seed) {
            // A fresh generator for each seed makes a failure repeatable from the seed named in
            // the trace alone.
            eng::Random random(seed);
            const CourseLayout course = GenerateCourse(kLists, c.storedDifficulty, c.storedEasy, random);
            // Must be checked here, since ExpectSoundCourse takes the easy flag from the course as
            // given.
            EXPECT_EQ(course.easy, c.easy) << c.what;
            ExpectSoundCourse(course, kLists, std::string(c.what) + ", seed " + std::to_string(seed));
        }
    }
}

TEST(CourseGenerator, AnEasyDrawnTierOneChunkIsFollowedByAHarderOneUnlessTheCourseIsEasy) {
    int checked = 0;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        eng::Random random(seed);
        const CourseLayout c = GenerateCourse(kLists, 0, false, random);
        // Written as n + 1 < size so that the last chunk, which has no follower, is left out
        // without subtracting from an unsigned size.
        for (std::size_t n = 0; n + 1 < c.chunks.size(); ++n) {
            // A tier-1 chunk right after a tier-3 one may come from a high draw instead.
            if (c.chunks[n].tier != Tier::One || (n > 0 && c.chunks[n - 1].tier == Tier::Three)) continue;
            // The skipped case comes from TierFor: a draw of 0.75 after a tier-3 chunk gives tier
            // 1, and that high draw does not call for a harder chunk next.
            EXPECT_NE(c.chunks[n + 1].tier, Tier::One) << "seed " << seed << " chunk " << n;
            ++checked;
        }
    }
    // Guards against the skip above removing nearly everything, which would let the test pass
    // without testing the rule.
    EXPECT_GT(checked, 100);
    // Easy courses lower every draw, so two easy chunks can follow each other there.
    bool twoInARow = false;
    // One example is enough, so the search ends at the first seed that shows two tier-1 chunks in
    // a row.
    for (std::uint64_t seed = 1; seed <= 400 && !twoInARow; ++seed) {
        eng::Random random(seed);
        const CourseLayout c = GenerateCourse(kLists, 0, true, random);
        for (std::size_t n = 1; n < c.chunks.size(); ++n)
            twoInARow |= c.chunks[n].tier == Tier::One && c.chunks[n - 1].tier == Tier::One;
    }
    EXPECT_TRUE(twoInARow);
}

TEST(CourseGenerator, TheTierFollowsTheDrawAndNeverGivesTwoTierThreeChunks) {
    struct Case {
        float diffT;
        bool lastT3;
        Tier tier;
    };
    // The values sit on both sides of each limit: tier 2 starts at 0.45 and tier 3 at 0.75. After
    // a tier-3 chunk, draws from 0.75 up are split again, giving tier 1 up to 0.86 and tier 2 from
    // 0.87. A draw below 0 counts as tier 1.
    const Case cases[] = {
        {-0.1f, false, Tier::One}, {0.44f, false, Tier::One},  {0.45f, false, Tier::Two}, {0.74f, true, Tier::Two},
        {0.75f, false, Tier::Three}, {1.0f, false, Tier::Three}, {0.75f, true, Tier::One}, {0.86f, true, Tier::One},
        {0.87f, true, Tier::Two},  {1.0f, true, Tier::Two},
    };
    for (const Case& c : cases) EXPECT_EQ(TierFor(c.diffT, c.lastT3), c.tier) << c.diffT << " " << c.lastT3;
    EXPECT_TRUE(IsDoorChunk(Tier::One, 10));
    EXPECT_FALSE(IsDoorChunk(Tier::One, 11));
    EXPECT_FALSE(IsDoorChunk(Tier::Two, 6));
    EXPECT_TRUE(IsDoorChunk(Tier::Two, 7));
    EXPECT_FALSE(IsDoorChunk(Tier::Three, 10));
}

TEST(CourseGenerator, EveryTemplateIncludingTheLastOfEachListIsReachable) {
    std::set<std::pair<int, int>> rows;
    std::set<int> blacks;
    for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
        eng::Random random(seed);
        // The loop binds to a member of the returned temporary, which keeps the whole layout alive
        // until the loop ends.
        for (const PlacedChunk& k : GenerateCourse(kLists, 0, false, random).chunks) {
            rows.insert({static_cast<int>(k.tier), k.row});
            blacks.insert(k.black);
        }
    }
    for (Tier t : {Tier::One, Tier::Two, Tier::Three})
        for (int i = 0; i < kLists.Of(t); ++i)
            EXPECT_TRUE(rows.count({static_cast<int>(t), i})) << "tier " << static_cast<int>(t) + 1 << " index " << i;
    EXPECT_EQ(blacks, (std::set<int>{0, 1, 2, 3}));  // 0 stands for none; Blacks[0] is never placed
}

TEST(CourseGenerator, AListThatRunsOutBorrowsFromAnotherTierWithOneWarning) {
    // Two tier-2 chunks and one tier-3 chunk cannot fill most courses.
    const TierSizes small{11, 2, 1, 2};
    // The tier-1 and black lists are as short as the check accepts: the same check names CTier1 at
    // 10 entries and Blacks at 1 further down.
    ASSERT_EQ(CheckTierSizes(small), "");
    int borrowed = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        // Made anew for each seed, so the lines counted below belong to this one course.
        Warnings w;
        eng::Random random(seed);
        const CourseLayout c = GenerateCourse(small, 0, false, random);
        ExpectSoundCourse(c, small, "seed " + std::to_string(seed));
        int perTier[3] = {0, 0, 0};
        for (const PlacedChunk& k : c.chunks) ++perTier[static_cast<int>(k.tier)];
        // A template may not appear twice in a course, so a tier can supply no more chunks than
        // its list holds; the rest must be borrowed.
        EXPECT_LE(perTier[1], 2);
        EXPECT_LE(perTier[2], 1);
        for (const std::string& line : w.lines) EXPECT_NE(line.find("stands in"), std::string::npos) << line;
        borrowed += static_cast<int>(w.lines.size());
    }
    // Without at least one borrowing over all seeds, the checks above would say nothing about
    // lists that run out.
    EXPECT_GT(borrowed, 0);
    // Lists too short for any course are named before a course is built.
    EXPECT_NE(CheckTierSizes({10, 5, 5, 3}).find("CTier1"), std::string::npos);
    // Each of these has one list too short and the others long enough, so the name found in the
    // message can only come from that list.
    EXPECT_NE(CheckTierSizes({11, 0, 5, 3}).find("CTier2"), std::string::npos);
    EXPECT_NE(CheckTierSizes({11, 5, 0, 3}).find("CTier3"), std::string::npos);
    EXPECT_NE(CheckTierSizes({11, 5, 5, 1}).find("Blacks"), std::string::npos);
}

// ---- record and rebuild ------------------------------------------------------------------

TEST(CourseRecord, ARebuildPlacesTheSameChunksAndBlacksWithOneOrTwoFreshDiamonds) {
    for (bool easy : {false, true}) {
        for (std::uint64_t seed = 1; seed <= 200; ++seed) {
            eng::Random random(seed);
            const CourseLayout made = GenerateCourse(kLists, 0, easy, random);
            eng::Prefs prefs = eng::Prefs::InMemory();
            prefs.SetInt(PrefKeys::BlackChunk(0), 3);  // a leftover that a tier-3 chunk 0 must not pick up
            StoreCourse(prefs, made, 17);
            EXPECT_EQ(prefs.GetInt(PrefKeys::difficulty), made.difficulty);
            EXPECT_EQ(prefs.GetInt(PrefKeys::ez), easy ? 1 : 0);
            EXPECT_EQ(prefs.GetInt(kCourseLevelKey), 17);
            // A different seed from the one that made the course, so chunks that match must come
            // from the record and not from repeated draws.
            eng::Random other(seed + 1000);
            // The easy flag is handed over beside the record, not inside it, so the caller has to
            // pass the one the course was made with.
            const auto again = RebuildCourse(LoadRecord(prefs), easy, kLists, other);
            ASSERT_TRUE(again) << seed;
            ASSERT_EQ(again->chunks.size(), made.chunks.size());
            for (std::size_t n = 0; n < made.chunks.size(); ++n) {
                EXPECT_EQ(again->chunks[n].tier, made.chunks[n].tier);
                EXPECT_EQ(again->chunks[n].row, made.chunks[n].row);
                EXPECT_EQ(again->chunks[n].black, made.chunks[n].black);
                EXPECT_EQ(again->chunks[n].z, made.chunks[n].z);
            }
            EXPECT_EQ(again->finishZ, made.finishZ);
            EXPECT_EQ(again->difficulty, made.difficulty);
            // Diamonds are drawn again on a rebuild, so only their number is compared, not their
            // places.
            EXPECT_GE(again->diamonds.size(), 1u);
            EXPECT_LE(again->diamonds.size(), 2u);
        }
    }
    // A record never written is five first tier-1 chunks without black chunks.
    eng::Random random(1);
    const auto blank = RebuildCourse(CourseRecord{}, false, kLists, random);
    ASSERT_TRUE(blank);
    // A rebuild takes the record as it stands: the same template five times is accepted here,
    // though ExpectSoundCourse would reject it in a generated course.
    for (const PlacedChunk& k : blank->chunks) EXPECT_TRUE(k.tier == Tier::One && k.row == 0 && k.black == 0);
}

TEST(CourseRecord, AStoredValueThatDoesNotFitTheListsIsNamedAndANewCourseBuilt) {
    struct Case {
        const char* key;
        int n;
        int value;
    };
    // 12 is past the end of even the longest list, whose rows end at 11, -2 lies below every list,
    // and black 4 is one past the last index, 3.
    const Case cases[] = {
        {"RowChunk", 1, 12}, {"RowChunk", 4, -2}, {"BlackChunk", 3, 4},
    };
    for (const Case& c : cases) {
        eng::Prefs prefs = eng::Prefs::InMemory();
        for (int n = 0; n < kChunks; ++n) prefs.SetInt(PrefKeys::RowChunk(n), 1);
        prefs.SetInt(std::string(c.key) + std::to_string(c.n), c.value);
        // Matches the level given to PlanStart below, so the plan is a rebuild and the bad value
        // is really read.
        prefs.SetInt(kCourseLevelKey, 20);
        const std::string named = std::string(c.key) + std::to_string(c.n) + " = " + std::to_string(c.value);

        std::string problem;
        eng::Random random(3);
        EXPECT_FALSE(RebuildCourse(LoadRecord(prefs), false, kLists, random, &problem)) << named;
        EXPECT_NE(problem.find(named), std::string::npos) << problem;

        Warnings w;
        const CourseLayout course = CourseFor(PlanStart(20, 1, 20), prefs, kLists, random);
        ExpectSoundCourse(course, kLists, named);
        ASSERT_EQ(w.lines.size(), 1u) << named;
        EXPECT_NE(w.lines[0].find(named), std::string::npos) << w.lines[0];
        // The new course is stored, so the next retry rebuilds it without a word.
        Warnings quiet;
        // The level is read back from the store, so this also relies on CourseFor having recorded
        // 20 with the replacement course.
        const CourseLayout retry = CourseFor(PlanStart(20, 1, prefs.GetInt(kCourseLevelKey)), prefs, kLists, random);
        EXPECT_TRUE(quiet.lines.empty());
        EXPECT_EQ(RecordOf(retry).row, RecordOf(course).row);
    }
}

// A code that names no tier comes through the store's range check (as a hand edit or an older
// version would leave it) and leaves that chunk out: the chunks after it sit one chunk nearer,
// the finish with them, and the player is told once.
TEST(CourseRecord, AStoredTierCodeThatNamesNoTierLeavesItsChunkOut) {
    struct Case {
        int n, code;
        bool easy;
    };
    // Takes out a middle, the first and the last chunk of a full course, then the last of an easy
    // one. Valid codes are 0 to 2, so 3 and -1 are the nearest wrong ones.
    const Case cases[] = {{2, 3, false}, {0, -1, false}, {4, 7, false}, {3, 1000, true}};
    for (const Case& c : cases) {
        const std::string named = PrefKeys::TierChunk(c.n) + " = " + std::to_string(c.code);
        eng::Random made(5);
        // A stored difficulty of 11 is what makes this course easy; the stored easy flag passed in
        // stays false.
        const CourseLayout course = GenerateCourse(kLists, c.easy ? 11 : 0, false, made);
        ASSERT_EQ(course.easy, c.easy);
        eng::Prefs prefs(std::make_unique<eng::MemoryPrefsBackend>(), app::GameKeyRanges());
        StoreCourse(prefs, course, 20);
        const std::size_t kept = course.chunks.size() - 1;
        // Through a store opened on the saved values, as at the next launch.
        auto backend = std::make_unique<eng::MemoryPrefsBackend>();
        for (int n = 0; n < kChunks; ++n) {
            // Written straight to the backend, so the wrong code is already among the saved values
            // when the second store opens on them.
            backend->set(PrefKeys::TierChunk(n), n == c.n ? c.code : prefs.GetInt(PrefKeys::TierChunk(n)));
            backend->set(PrefKeys::RowChunk(n), prefs.GetInt(PrefKeys::RowChunk(n)));
            backend->set(PrefKeys::BlackChunk(n), prefs.GetInt(PrefKeys::BlackChunk(n)));
        }
        // CourseFor has no easy parameter, so the flag can reach the rebuild only through the
        // store.
        backend->set(PrefKeys::ez, c.easy ? 1 : 0);
        backend->set(kCourseLevelKey, 20);
        eng::Prefs reopened(std::move(backend), app::GameKeyRanges());
        // If the range check on opening replaced the code, the rebuild would see a valid tier and
        // the rest would test nothing.
        ASSERT_EQ(reopened.GetInt(PrefKeys::TierChunk(c.n)), c.code) << named;

        Warnings w;
        eng::Random random(9);
        const CourseLayout again = CourseFor(PlanStart(20, 1, 20), reopened, kLists, random);
        ASSERT_EQ(again.chunks.size(), kept) << named;
        for (std::size_t k = 0; k < kept; ++k) {
            // Steps over the chunk left out. With n = 2, rebuilt chunks 0 and 1 match the
            // originals 0 and 1, while 2 and 3 match 3 and 4.
            const PlacedChunk& from = course.chunks[k < static_cast<std::size_t>(c.n) ? k : k + 1];
            EXPECT_EQ(again.chunks[k].tier, from.tier) << named << " chunk " << k;
            EXPECT_EQ(again.chunks[k].row, from.row) << named << " chunk " << k;
            EXPECT_EQ(again.chunks[k].black, from.black) << named << " chunk " << k;
            // The place follows from the position among the kept chunks, not from the recorded
            // index: with n = 2, the original chunk 3 moves from 113 to 86.
            EXPECT_EQ(again.chunks[k].z, kCourseStartZ + kChunkLength * float(k + 1)) << named << " chunk " << k;
        }
        EXPECT_EQ(again.finishZ, course.finishZ - kChunkLength) << named;
        ASSERT_EQ(w.lines.size(), 1u) << named;
        EXPECT_NE(w.lines[0].find(named), std::string::npos) << w.lines[0];
        // The record is kept as it was: the next retry builds the same shorter course.
        EXPECT_EQ(reopened.GetInt(PrefKeys::TierChunk(c.n)), c.code) << named;
    }
}

// ---- start-up ----------------------------------------------------------------------------

TEST(CourseStart, AStoredCourseIsRebuiltOnlyForTheLevelItWasMadeFor) {
    struct Case {
        const char* what;
        int lastLevel, restart, courseLevel;
        LevelBuild build;
        int level;
        bool atOnce;
    };
    // Levels up to 16 are hand-made and 17 is the first generated one. A generated level is
    // rebuilt only when the stored course level equals it, whatever the restart code; in these
    // rows only restart 1 starts play at once.
    const Case cases[] = {
        {"first launch", 0, 0, 0, LevelBuild::HandMade, 0, false},
        {"hand-made retry", 5, 1, 0, LevelBuild::HandMade, 5, true},
        {"hand-made from the menu", 16, 3, 0, LevelBuild::HandMade, 16, false},
        {"next level after a finish", 18, 2, 17, LevelBuild::Generate, 18, false},
        {"retry of a generated level", 18, 1, 18, LevelBuild::Rebuild, 18, true},
        {"back to the menu on a generated level", 18, 3, 18, LevelBuild::Rebuild, 18, false},
        {"retry pressed on the finish panel", 18, 1, 17, LevelBuild::Generate, 18, true},
        {"menu pressed on the finish panel", 18, 3, 17, LevelBuild::Generate, 18, false},
        {"16 finished, then retry: no course stored yet", 17, 1, 0, LevelBuild::Generate, 17, true},
        {"a generated level never entered", 17, 0, 0, LevelBuild::Generate, 17, false},
    };
    for (const Case& c : cases) {
        const StartPlan p = PlanStart(c.lastLevel, c.restart, c.courseLevel);
        EXPECT_EQ(p.build, c.build) << c.what;
        EXPECT_EQ(p.level, c.level) << c.what;
        EXPECT_EQ(p.playAtOnce, c.atOnce) << c.what;
    }
    Warnings w;
    // A negative level is raised to 0 and reported in one warning that names the stored value.
    const StartPlan below = PlanStart(-4, 3, 0);
    EXPECT_EQ(below.level, 0);
    EXPECT_EQ(below.build, LevelBuild::HandMade);
    ASSERT_EQ(w.lines.size(), 1u);
    EXPECT_NE(w.lines[0].find("-4"), std::string::npos);
}

TEST(CourseStart, AfterAFinishARetryPlaysANewCourseAndRetriesThenKeepIt) {
    eng::Prefs prefs = eng::Prefs::InMemory();
    // Shared by every course below and never reseeded, so a retry that gives the same rows must
    // have read them from the store.
    eng::Random random(9);
    const CourseLayout first = CourseFor(PlanStart(17, 2, 0), prefs, kLists, random);
    // Retries of level 17 rebuild it.
    const CourseLayout retried = CourseFor(PlanStart(17, 1, prefs.GetInt(kCourseLevelKey)), prefs, kLists, random);
    EXPECT_EQ(RecordOf(retried).tier, RecordOf(first).tier);
    EXPECT_EQ(RecordOf(retried).row, RecordOf(first).row);
    // Level 17 finished: the flow stores the next level; the player then presses retry.
    prefs.SetInt(PrefKeys::LastLevel, 18);
    prefs.SetInt(PrefKeys::ez, 0);
    // The store still says 17 while the level is now 18, so even a retry has to generate.
    const StartPlan next = PlanStart(prefs.GetInt(PrefKeys::LastLevel), 1, prefs.GetInt(kCourseLevelKey));
    ASSERT_EQ(next.build, LevelBuild::Generate);
    // The returned layout is not needed; the call is made for the record it stores, which the next
    // two checks read.
    CourseFor(next, prefs, kLists, random);
    EXPECT_EQ(prefs.GetInt(kCourseLevelKey), 18);
    EXPECT_EQ(PlanStart(18, 3, prefs.GetInt(kCourseLevelKey)).build, LevelBuild::Rebuild);
}

}  // namespace
