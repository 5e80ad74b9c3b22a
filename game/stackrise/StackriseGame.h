// The block-shape puzzle as the app sees it: one call registers its scenes ("Stackrise",
// "BlockCutErase"), its looks (pictures and clips) and the autoplayer both scenes share.
#pragma once
#include <filesystem>

namespace eng {
class Engine;
}

// assets is the content folder (shapes.json); a broken or missing file throws
// std::runtime_error naming it, before any scene exists.
void RegisterStackriseGame(eng::Engine& engine, const std::filesystem::path& assets);
