// The drawing board as the app sees it: one call registers its two scenes ("DrawBoard" and its
// drawing-only mode "DrawBoardBlockCut"), its looks and an autoplayer for each scene.
// app/Games.cpp calls it with the other games.
#pragma once
#include <filesystem>

namespace eng {
class Engine;
}

// assets is the content folder; the drawing board reads nothing from it.
void RegisterDrawBoardGame(eng::Engine& engine, const std::filesystem::path& assets);
