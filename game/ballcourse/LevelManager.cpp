/*
 * Turns the stored keys into a standing level. Start asks PlanStart for a level and a kind of
 * build, then calls Level for a hand-made copy or a new course, or ReloadLast for the stored one;
 * both generated ways end in Build, which places what CourseFor lays out. Once something is built,
 * gm is handed the finish line and has its slider reset, and after that Start may begin play at
 * once.
 */
#include "game/ballcourse/LevelManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/CourseLinks.h"
#include "game/ballcourse/GameManager.h"
#include "game/ballcourse/BallCourseKeys.h"

namespace ballcourse {

namespace {

bool IsDoor(const PlacedChunk& c) { return IsDoorChunk(c.tier, c.row); }

}  // namespace

TierSizes LevelManager::Sizes() const {
    TierSizes s;
    s.tier1 = static_cast<int>(CTier1.size());
    s.tier2 = static_cast<int>(CTier2.size());
    s.tier3 = static_cast<int>(CTier3.size());
    s.blacks = static_cast<int>(Blacks.size());
    return s;
}

void LevelManager::Start() {
    eng::Prefs& p = prefs();
    // The keys are read before building: Level and ReloadLast overwrite Restart with
    // kRestartBuilt, which would hide a retry or a move to the next level.
    const StartPlan plan =
        PlanStart(p.GetInt(PrefKeys::LastLevel), p.GetInt(PrefKeys::Restart), p.GetInt(kCourseLevelKey));
    lastLevel = plan.level;
    ez = p.GetInt(PrefKeys::ez) == 1;
    if (gm) gm->currLevel = lastLevel;
    if (plan.build == LevelBuild::Rebuild)
        ReloadLast();
    else
        Level(lastLevel);
    if (plan.playAtOnce && gm) gm->StartGame();

    // Levels count from 0, the texts from 1: lastLevel 4 shows STAGE 5, with 5 and 6 as the
    // current and next numbers.
    levelNum = lastLevel + 1;
    if (StageTxt) StageTxt->text = "STAGE " + std::to_string(levelNum);
    if (CLvlTxt) CLvlTxt->text = std::to_string(levelNum);
    if (NlvlTxt) NlvlTxt->text = std::to_string(levelNum + 1);
}

eng::SceneObject* LevelManager::Place(const eng::ObjectTemplate& tmpl, eng::Vec3 at, eng::Quat rotation) {
    eng::SceneObject* o = scene().Instantiate(tmpl);
    if (!o) return nullptr;
    o->transform.localPosition = at;
    o->transform.localRotation = rotation;
    return o;
}

void LevelManager::Level(int lvl) {
    if (lvl >= kFirstGeneratedLevel) {
        GenerateStart();
    } else if (levels.empty()) {
        eng::Log::Warning("course: no hand-made levels to build level " + std::to_string(lvl));
    } else {
        // Clamped to the list: with 10 levels, 12 builds index 9 and -1 builds index 0.
        int index = lvl < 0 ? 0 : lvl;
        if (index >= static_cast<int>(levels.size())) {
            eng::Log::Warning("course: hand-made level " + std::to_string(lvl) + " is missing; level " +
                              std::to_string(levels.size() - 1) + " is built");
            index = static_cast<int>(levels.size()) - 1;
        }
        level = scene().Instantiate(levels[static_cast<std::size_t>(index)]);
        if (level) {
            level->transform.SetPosition(transform().position());
            level->transform.SetRotation(transform().rotation());
            if (gm) {
                for (eng::SceneObject* child : level->children())
                    if (child->tag == kFinishTag) {
                        gm->LvlEnd = &child->transform;
                        break;
                    }
                // The number asked for, even when the clamp built another level.
                gm->currLevel = lvl;
                gm->ResetSlider();
            }
        }
    }
    prefs().SetInt(PrefKeys::Restart, kRestartBuilt);
}

void LevelManager::GenerateStart() { Build(LevelBuild::Generate); }

void LevelManager::ReloadLast() {
    Build(LevelBuild::Rebuild);
    prefs().SetInt(PrefKeys::Restart, kRestartBuilt);
}

void LevelManager::NextLevel() {
    if (gm) gm->Reload();
}

void LevelManager::Build(LevelBuild build) {
    const TierSizes sizes = Sizes();
    // Checked before a field is touched, so a refused build leaves the records of the course as
    // they were.
    if (const std::string problem = CheckTierSizes(sizes); !problem.empty()) {
        eng::Log::Warning("course: no course can be built: " + problem);
        return;
    }
    StartPlan plan;
    plan.level = lastLevel;
    plan.build = build;
    // The layout's rows and blacks index the lists below without a check, so it has to be made for
    // these very sizes.
    const CourseLayout layout = CourseFor(plan, prefs(), sizes, random());

    ez = layout.easy;
    LevelDifficulty = layout.difficulty;
    lastChunkZ = kCourseStartZ;
    chunkNum = 0;
    doored = lastT3 = false;
    UsdTier1.clear();
    UsdTier2.clear();
    UsdTier3.clear();
    for (const PlacedChunk& c : layout.chunks) {
        const std::vector<eng::ObjectTemplate>& list =
            c.tier == Tier::One ? CTier1 : c.tier == Tier::Two ? CTier2 : CTier3;
        std::vector<int>& used = c.tier == Tier::One ? UsdTier1 : c.tier == Tier::Two ? UsdTier2 : UsdTier3;
        tierNum = static_cast<int>(c.tier);
        rowNum = c.row;
        lastChunkZ = c.z;
        Pos = {0, 0, c.z};
        Place(list[static_cast<std::size_t>(c.row)], Pos);
        if (c.black > 0) Place(Blacks[static_cast<std::size_t>(c.black)], {0, kBlackY, c.z - kBlackBefore});
        used.push_back(c.row);
        // doored stays set once a door chunk has been placed; lastT3 tells of the latest chunk
        // alone.
        doored = doored || IsDoor(c);
        lastT3 = c.tier == Tier::Three;
        ++chunkNum;
    }
    diaPlaced = 0;
    for (const eng::Vec3& at : layout.diamonds) {
        Place(diaP, at);
        ++diaPlaced;
    }
    eng::SceneObject* finish = Place(finishLine, {0, kFinishY, layout.finishZ}, eng::EulerDegrees(90, 0, 0));
    // LvlEnd and currLevel go in before ResetSlider, so the bar is reset with the new finish in
    // place.
    if (gm) {
        if (finish) gm->LvlEnd = &finish->transform;
        gm->currLevel = lastLevel;
        gm->ResetSlider();
    }
}

}  // namespace ballcourse
