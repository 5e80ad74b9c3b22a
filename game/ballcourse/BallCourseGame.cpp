/*
 * Loads the course content, gives the engine a builder for the scene that uses it, registers the
 * looks and the player, and adds the home entry that leads to the same scene name.
 */
#include "game/ballcourse/BallCourseGame.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/common/GameList.h"
#include "game/ballcourse/BallCourseLooks.h"
#include "game/ballcourse/BallCourseScene.h"
#include "game/ballcourse/CourseContent.h"
#include "game/ballcourse/CoursePlayer.h"

void RegisterBallCourseGame(GameList& games) {
    eng::Engine& engine = games.engine();
    // Read once: every load of the scene builds from the same checked content.
    auto content = std::make_shared<const ballcourse::CourseContent>(ballcourse::LoadCourseContent(games.assets()));
    // The load above comes before the first registration, so a content file that makes it throw
    // leaves nothing of this game registered.
    engine.RegisterScene(kBallCourseSceneName,
                         [content](eng::Scene& s) { ballcourse::BuildBallCourseScene(s, content); });
    ballcourse::RegisterBallCourseLooks(engine.content());
    ballcourse::RegisterCoursePieceLooks(engine.content());
    ballcourse::RegisterCoursePlayer(engine);

    HomeEntry entry;
    entry.scene = kBallCourseSceneName;
    entry.name = "BallCourse";
    entry.title = "COURSE";
    entry.icon = "disc";
    entry.iconColor = eng::Color::Rgb255(255, 92, 128);
    entry.iconSize = 26;
    games.AddHomeEntry(std::move(entry));
}
