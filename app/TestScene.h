// "EngineTest": a small scene that shows the frame loop runs (a turning cube, a frame
// counter and a button), used before any game exists and by the engine's own checks.
#pragma once

namespace eng {
class Scene;
}

namespace app {

inline constexpr const char* kTestSceneName = "EngineTest";
void BuildTestScene(eng::Scene& scene);

}  // namespace app
