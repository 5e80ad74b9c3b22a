// The scene of the ball-launch course, "BallCourse": the road and the catch volume under it,
// the launcher with its muzzle, trail, balls and bursts, the follow camera, the thrown
// cylinder, the flow and level managers holding the course's content, and the screen (start
// hint, progress bar, diamonds, the game-over and finish panels with their controls).
#pragma once
#include <memory>

namespace eng {
class Scene;
}

inline constexpr const char* kBallCourseSceneName = "BallCourse";

namespace ballcourse {

struct CourseContent;

// Where the back key and the home control go.
inline constexpr const char* kCourseHomeScene = "Stackrise";

// Tuning of the launcher and its balls.
inline constexpr float kLauncherSpeed = 7;
inline constexpr float kLauncherHeight = 0.34f;
inline constexpr float kFireRate = 0.15f;
inline constexpr float kBallSpeed = 35;  // what the launch force gives a ball in one step
inline constexpr float kBallMass = 1;
inline constexpr float kBallRadius = 0.25f;
inline constexpr int kPooledBalls = 24;
inline constexpr float kCylinderRestY = 0.2f;  // the height the course places it at
inline constexpr float kCylinderMass = 20;  // a swipe's impulse of 500 sends it at 25 units a second

void BuildBallCourseScene(eng::Scene& scene, std::shared_ptr<const CourseContent> content);

}  // namespace ballcourse
