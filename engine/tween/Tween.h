// Tweens: move an object to a position over a duration with a named easing curve and a
// completion callback, or fade an image's colour. The scene's tween system advances them
// each frame (after physics, before drawing); a callback runs on the main thread.
// Switching an object off ends its tweens at their end values without calling back;
// destroying it drops them (TweenSystem.h).
#pragma once
#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace eng {

class SceneObject;
class Image;
class Scene;

namespace Tween {
// Moves obj's world position to target; returns an id for Cancel.
int Move(Scene& scene, SceneObject& obj, Vec3 target, float seconds, Ease ease,
         std::function<void()> onComplete = {});
// Fades an image's colour to the given one.
int Color(Scene& scene, Image& image, eng::Color target, float seconds, std::function<void()> onComplete = {});
void Cancel(Scene& scene, int id);
void CancelAll(Scene& scene, const SceneObject& obj);
}  // namespace Tween

}  // namespace eng
