#include "game/ballcourse/BallCourseGame.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/ballcourse/BallCourseLooks.h"
#include "game/ballcourse/BallCourseScene.h"
#include "game/ballcourse/CourseContent.h"
#include "game/ballcourse/CoursePlayer.h"

void RegisterBallCourseGame(eng::Engine& engine, const std::filesystem::path& assets) {
    // Read once: every load of the scene builds from the same checked content.
    auto content = std::make_shared<const ballcourse::CourseContent>(ballcourse::LoadCourseContent(assets));
    engine.RegisterScene(kBallCourseSceneName,
                         [content](eng::Scene& s) { ballcourse::BuildBallCourseScene(s, content); });
    ballcourse::RegisterBallCourseLooks(engine.content());
    ballcourse::RegisterCoursePieceLooks(engine.content());
    ballcourse::RegisterCoursePlayer(engine);
}
