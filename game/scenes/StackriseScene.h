// The scenes of the block-shape puzzle: "Stackrise" (rows erase and rise after each cut) and
// "BlockCutErase" (the same puzzle with emptied rows refilled). The builders lay out the
// board, the offer, the floor, the camera, the screens and the sounds, and wire the
// components to each other.
#pragma once

namespace eng {
class Engine;
class Scene;
}  // namespace eng

inline constexpr const char* kStackriseSceneName = "Stackrise";
inline constexpr const char* kBlockCutEraseSceneName = "BlockCutErase";

// Builds one of the two variants into an empty scene. Reads the shape templates first, so a
// broken content file throws (std::runtime_error) before anything is built.
void BuildStackriseScene(eng::Scene& scene, bool eraseMode);
// Registers both scenes; reads the shape templates at once, so the app can report a broken
// content file before it opens a window.
void RegisterStackriseScenes(eng::Engine& engine);
