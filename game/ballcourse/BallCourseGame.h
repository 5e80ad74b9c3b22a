// Registers the ball-launch course: its scene "BallCourse" with the content read from the
// asset folder, its looks and its player.
#pragma once
#include <filesystem>

namespace eng {
class Engine;
}

// Throws std::runtime_error naming the file, entry and problem when a content file is bad.
void RegisterBallCourseGame(eng::Engine& engine, const std::filesystem::path& assets);
