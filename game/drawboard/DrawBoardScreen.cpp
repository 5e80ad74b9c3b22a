#include "game/drawboard/DrawBoardScreen.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace {
// Half the board's width with its walls and a margin, and the least half-height that keeps
// the board and the controls above and below it apart.
constexpr float kHalfWidth = 3.9f;
constexpr float kMinHalfHeight = 7.0f;
}  // namespace

float DrawBoardScreen::ViewSizeFor(float aspect) {
    if (aspect <= 0) return kMinHalfHeight;
    return std::max(kMinHalfHeight, kHalfWidth / aspect);
}

void DrawBoardScreen::Start() { Fit(); }

void DrawBoardScreen::Update() {
    Fit();
    if (engine().input().BackPressed()) Home();
}

void DrawBoardScreen::Fit() {
    if (cam) cam->orthographicSize = ViewSizeFor(cam->aspect);
}

void DrawBoardScreen::Home() {
    // One request is enough; a second press before the load would only repeat it.
    if (leaving_) return;
    leaving_ = engine().HasScene(homeScene);
    engine().LoadScene(homeScene);
}

void DrawBoardScreen::SwitchMode() {
    if (leaving_ || otherMode.empty()) return;
    leaving_ = engine().HasScene(otherMode);
    engine().LoadScene(otherMode);
}
