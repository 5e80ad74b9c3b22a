// The number puzzle as the app sees it: one call registers its scene ("Numoria"), its looks
// (pictures and clips) and its autoplayer. app/Games.cpp calls it after the block puzzle's.
#pragma once
#include <filesystem>

namespace eng {
class Engine;
}

// assets is the content folder; the number puzzle reads nothing from it today.
void RegisterNumoriaGame(eng::Engine& engine, const std::filesystem::path& assets);
