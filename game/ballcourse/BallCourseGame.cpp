/*
 * Loads the course content from the asset folder first and then hands the engine the scene
 * builder, the looks and the player, so a load that throws leaves nothing registered.
 */
#include "BallCourseGame.h"

#include <memory>

#include "BallCourseLooks.h"
#include "BallCourseScene.h"
#include "CourseContent.h"
#include "CoursePlayer.h"
#include "engine/core/Engine.h"

void RegisterBallCourseGame(eng::Engine& engine, const std::filesystem::path& assets) {
    // Read once: every load of the scene builds from the same checked content.
    auto content = std::make_shared<const ballcourse::CourseContent>(ballcourse::LoadCourseContent(assets));
    // The lambda keeps its own share of the content, which therefore outlives this call.
    engine.RegisterScene(kBallCourseSceneName,
                         [content](eng::Scene& s) { ballcourse::BuildBallCourseScene(s, content); });
    ballcourse::RegisterBallCourseLooks(engine.content());
    ballcourse::RegisterCoursePieceLooks(engine.content());
    ballcourse::RegisterCoursePlayer(engine);
}
