/*
 * Hooks the games and the test scene into the engine, and finds the folder their content is read
 * from.
 */
#include "app/Games.h"

#include <system_error>

#include "app/TestScene.h"
#include "engine/core/Engine.h"
#include "game/ballcourse/BallCourseGame.h"
#include "game/drawboard/DrawBoardGame.h"
#include "game/numoria/NumoriaGame.h"
#include "game/stackrise/StackriseGame.h"

namespace app {

void RegisterAllGames(eng::Engine& engine, const std::filesystem::path& assets) {
    RegisterStackriseGame(engine, assets);
    RegisterNumoriaGame(engine, assets);
    RegisterDrawBoardGame(engine, assets);
    RegisterBallCourseGame(engine, assets);
    engine.RegisterScene(kTestSceneName, BuildTestScene);
}

// The error_code overloads keep a failed lookup from throwing: if the link cannot be read or no
// assets directory sits beside the program, the path set at build time is returned.
std::filesystem::path DefaultAssetDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = exe.parent_path() / "assets";
        if (std::filesystem::is_directory(beside, ec)) return beside;
    }
    return STACKRISE_ASSET_DIR;
}

}  // namespace app
