// What the course scene builds when it starts, decided from the stored keys, and the stored
// course record kept in step with it. LevelManager asks PlanStart which level to build and
// how, then CourseFor for a generated level's layout.
#pragma once
#include "game/ballcourse/CourseRules.h"
#include "game/ballcourse/BallCourseKeys.h"

namespace eng {
class Prefs;
}

namespace ballcourse {

// The level the stored course was generated for; 0 (never written) means none, since
// generated levels start at 17. A retry or a return to the menu rebuilds the stored course
// only when it belongs to the level being played, so the level after a finish is new.
inline constexpr const char* kCourseLevelKey = PrefKeys::CourseLevel;

enum class LevelBuild { HandMade, Generate, Rebuild };

struct StartPlan {
    int level = 0;
    LevelBuild build = LevelBuild::HandMade;
    bool playAtOnce = false;  // a retry starts without waiting for a touch
};

// From "LastLevel", "Restart" (1 retry, 2 next level, 3 built or back to the menu) and the
// stored course's level. A negative level is taken as 0, with one warning.
StartPlan PlanStart(int storedLastLevel, int restart, int courseLevel);

CourseRecord LoadRecord(const eng::Prefs& prefs);
// The course record chunk by chunk (no black chunk key for a tier-3 chunk), "difficulty",
// "ez" and the level it belongs to.
void StoreCourse(eng::Prefs& prefs, const CourseLayout& layout, int level);

// The layout of generated level plan.level: the stored course again for a rebuild, else a
// new one, which is stored. A stored course that does not fit the lists is replaced by a
// new one, with one warning naming the value.
CourseLayout CourseFor(const StartPlan& plan, eng::Prefs& prefs, const TierSizes& sizes, eng::Random& random);

}  // namespace ballcourse
