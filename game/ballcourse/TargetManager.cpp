/*
 * Draws a goal at the start, then counts balls by their trigger entries until `changin` shuts
 * counting off. The ball that meets the goal sets TargetCh and schedules that for a second later,
 * so balls entering meanwhile still count and turn the bar red.
 */
#include "game/ballcourse/TargetManager.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/BallScript.h"
#include "game/ballcourse/CourseLinks.h"

namespace ballcourse {

// fillAdd is about 1 / score, so the additions come to 1 at the goal: 15 * 0.0667 = 1.0005.
TargetGoal GoalFor(float v) {
    if (v < 0.33f) return {5, 0.2f, 0.75f, 0.3f, 0, 1};
    if (v < 0.66f) return {10, 0.1f, 1, 0, -1, -1};
    return {15, 0.0667f, 1.25f, 0.275f, 2, 3};
}

void TargetManager::Start() {
    const TargetGoal goal = GoalFor(random().Value());
    TargetScore = goal.score;
    fillAdd = goal.fillAdd;
    if (goal.scale != 1) {
        eng::Transform& t = transform();
        t.localScale = eng::Vec3(goal.scale);
        // Only the height follows the size: the chunk decides where the target stands.
        t.localPosition.y = goal.y;
    }
    // Frame sprite 3 is the highest entry used, hence four names.
    if (goal.barSprite >= 0 && FillBars.size() >= 3 && fillSprs.size() >= 4) {
        FillBars[0]->sprite = fillSprs[goal.barSprite];
        FillBars[1]->sprite = fillSprs[goal.barSprite];
        FillBars[2]->sprite = fillSprs[goal.frameSprite];
    }
    CurrentScore = 0;
}

void TargetManager::OnTriggerEnter(eng::SceneObject& other) {
    if (other.tag != kBallTag || changin) return;
    auto* ball = other.GetComponent<BallScript>();
    // The new tag keeps a ball from counting again if it enters twice.
    other.tag = kCountedTag;
    ++CurrentScore;
    eng::Image* bar = FillBars.empty() ? nullptr : FillBars[0];
    if (bar) bar->fillAmount += fillAdd;
    double removeAfter = 1.3;
    if (CurrentScore == TargetScore && !TargetCh) {
        if (bar) bar->color = eng::Color(0, 1, 0, 1);
        TargetCh = true;
        Invoke("TargetChange", 1, [this] { TargetChange(); });
        removeAfter = 0.9;
    } else if (CurrentScore > TargetScore) {
        if (bar) bar->color = eng::Color(1, 0, 0, 1);
        removeAfter = 0.9;
    }
    if (ball) ball->Counted(removeAfter);
}

void TargetManager::TargetChange() { changin = true; }

}  // namespace ballcourse
