// One attempt at a course level: the start panel and progress bar, the finish and the crash
// with their panels, the diamonds and the skip that spends them, the reloads that move on,
// retry or go back, and the cylinder thrown with a swipe. Every level is a fresh load of the
// scene; what carries over is in the store ("LastLevel", "Restart", "DiaCount", "ez").
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/ballcourse/CourseLinks.h"
#include "game/ballcourse/CylinderManager.h"

namespace eng {
class Animation;
class Camera;
class Slider;
class Text;
}  // namespace eng

namespace ballcourse {

class BallLauncher;

inline constexpr int kSkipCost = 5;
inline constexpr float kTallScreenAspect = 0.53f;  // this narrow or narrower gets a wider view
inline constexpr float kTallScreenFieldOfView = 70;
inline constexpr eng::Vec2 kTallScreenBarAt{0, -115};
inline constexpr double kFinishPanelDelay = 1.2;
inline constexpr float kFinishPartAhead = 8.5f;  // of the camera
inline constexpr float kPanelFadeRate = 4;       // alpha per second

// What "Restart" holds when the scene is left.
inline constexpr int kRestartRetry = 1;
inline constexpr int kRestartNext = 2;
inline constexpr int kRestartBuilt = 3;

class GameManager : public eng::Component, public LauncherFlow {
public:
    // Set by the scene.
    BallLauncher* Bl = nullptr;
    eng::SceneObject* StartPanel = nullptr;
    eng::Slider* ProgressSlider = nullptr;
    eng::SceneObject* GOPanel = nullptr;      // carries a FadePanel, at alpha 0
    eng::SceneObject* FinishPanel = nullptr;  // carries a FadePanel, at alpha 0
    eng::SceneObject* LvlEndPart = nullptr;
    eng::Text* diaCountTxt = nullptr;
    eng::Text* SkipShortTxt = nullptr;  // shown when a skip is refused
    eng::Animation* diaAnim = nullptr;
    eng::Camera* cam = nullptr;  // its object carries the FollowPlayer
    // cylinderPref, Cylinder and cm: one cylinder on the course and its one pending replacement.
    CylinderSlot cylinder;

    // Set by LevelManager.
    eng::Transform* LvlEnd = nullptr;
    int currLevel = 0;

    eng::Vec3 startpos{0.0f};
    eng::Vec3 endpos{0.0f};
    float LvlEndDist = 0;
    float CurrentDist = 0;
    int diaCount = 0;

    void Start() override;
    void Update() override;

    void StartGame() override;
    void ResetSlider();
    void GameFinishCheck() override;
    void GameOverCheck() override;
    void DiaCollect() override;

    // The panels' controls.
    void SkipLvl();
    void ReloadNext();
    void BackM();
    void Reload();

    // Delayed calls.
    void InstantiateCm();
    void FinishPanelA();

private:
    eng::Routine UpdateSlider();
    eng::Routine PanelFade(eng::SceneObject* panel);
    void ShowDiamonds();
    void ReloadScene();

    bool finished_ = false;
};

}  // namespace ballcourse
