// Registers the ball-launch course: its scene "BallCourse" with the content read from the
// asset folder, its looks, its player and its badge on the home screen. The app's game list
// calls it; its stored keys are in BallCourseKeys.h.
#pragma once

class GameList;

// Throws std::runtime_error naming the file, entry and problem when a content file is bad.
void RegisterBallCourseGame(GameList& games);
