/*
 * Decides from stored values what the course scene builds, and keeps the stored course in step
 * with what is played. PlanStart picks the level and the way to build it; CourseFor then either
 * reads the record with LoadRecord and rebuilds it, or generates a course and saves it with
 * StoreCourse. A record that cannot be rebuilt falls through to generation, so CourseFor returns a
 * layout either way.
 */
#include "game/ballcourse/CourseStart.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/ballcourse/BallCourseKeys.h"

namespace ballcourse {

StartPlan PlanStart(int storedLastLevel, int restart, int courseLevel) {
    StartPlan plan;
    plan.level = storedLastLevel;
    if (plan.level < 0) {
        eng::Log::Warning("course: stored LastLevel " + std::to_string(storedLastLevel) + " is below 0; level 0 is played");
        plan.level = 0;
    }
    plan.playAtOnce = restart == 1;
    // Level 18 with restart 1 rebuilds a course stored for 18 but generates anew when the stored
    // one is for 17.
    if (plan.level < kFirstGeneratedLevel)
        plan.build = LevelBuild::HandMade;
    else if ((restart == 1 || restart == 3) && courseLevel == plan.level)
        plan.build = LevelBuild::Rebuild;
    else
        plan.build = LevelBuild::Generate;
    return plan;
}

CourseRecord LoadRecord(const eng::Prefs& prefs) {
    CourseRecord r;
    for (int n = 0; n < kChunks; ++n) {
        r.tier[n] = prefs.GetInt(PrefKeys::TierChunk(n));
        r.row[n] = prefs.GetInt(PrefKeys::RowChunk(n));
        r.black[n] = prefs.GetInt(PrefKeys::BlackChunk(n));
    }
    return r;
}

void StoreCourse(eng::Prefs& prefs, const CourseLayout& layout, int level) {
    // An easy course writes four entries and leaves the fifth from an earlier course in place; ez,
    // stored below, is what keeps RebuildCourse from reading it.
    for (std::size_t n = 0; n < layout.chunks.size() && n < static_cast<std::size_t>(kChunks); ++n) {
        const PlacedChunk& c = layout.chunks[n];
        const int i = static_cast<int>(n);
        prefs.SetInt(PrefKeys::TierChunk(i), static_cast<int>(c.tier));
        prefs.SetInt(PrefKeys::RowChunk(i), c.row);
        if (c.tier != Tier::Three) prefs.SetInt(PrefKeys::BlackChunk(i), c.black);
    }
    prefs.SetInt(PrefKeys::difficulty, layout.difficulty);
    prefs.SetInt(PrefKeys::ez, layout.easy ? 1 : 0);
    prefs.SetInt(kCourseLevelKey, level);
}

CourseLayout CourseFor(const StartPlan& plan, eng::Prefs& prefs, const TierSizes& sizes, eng::Random& random) {
    // Read before StoreCourse overwrites it. For a rebuild it tells how many entries count; for a
    // new course it says whether the last one was easy.
    const bool easy = prefs.GetInt(PrefKeys::ez) == 1;
    if (plan.build == LevelBuild::Rebuild) {
        std::string problem;
        const CourseRecord record = LoadRecord(prefs);
        if (auto again = RebuildCourse(record, easy, sizes, random, &problem)) {
            std::string gaps;
            for (int n = 0; n < (easy ? kEasyChunks : kChunks); ++n)
                if (!IsTierCode(record.tier[n]))
                    gaps += (gaps.empty() ? "" : ", ") + PrefKeys::TierChunk(n) + " = " + std::to_string(record.tier[n]);
            if (!gaps.empty())
                eng::Log::Warning("course: the stored course names no tier in " + gaps + "; that chunk is left out");
            return *again;
        }
        eng::Log::Warning("course: the stored course does not fit the chunk lists (" + problem +
                          "); a new course is built");
    }
    CourseLayout fresh = GenerateCourse(sizes, prefs.GetInt(PrefKeys::difficulty), easy, random);
    StoreCourse(prefs, fresh, plan.level);
    return fresh;
}

}  // namespace ballcourse
