// The scenes of the block-shape puzzle: "Stackrise" (rows erase and rise after each cut) and
// "BlockCutErase" (the same puzzle with emptied rows refilled). The builders lay out the
// board, the offer, the floor, the camera, the screens and the sounds, and wire the
// components to each other.
#pragma once
#include <filesystem>
#include <memory>
#include <vector>

struct HomeEntry;
struct ShapeTemplate;

namespace eng {
class Engine;
class Scene;
}  // namespace eng

inline constexpr const char* kStackriseSceneName = "Stackrise";
inline constexpr const char* kBlockCutEraseSceneName = "BlockCutErase";

// Builds one of the two variants into an empty scene, offering these shape templates; the home
// screen lists these games' entries.
void BuildStackriseScene(eng::Scene& scene, bool eraseMode, const std::vector<ShapeTemplate>& shapes,
                         const std::vector<HomeEntry>& homeEntries);
// Registers both scenes; reads the shape templates from the content folder at once, so a
// broken or missing file throws (std::runtime_error, naming it) before a window opens. The
// entries are read at each build, so games registered after this one are listed too.
void RegisterStackriseScenes(eng::Engine& engine, const std::filesystem::path& assets,
                             std::shared_ptr<const std::vector<HomeEntry>> homeEntries = nullptr);
