// Tweens: move an object to a position over a duration with a named easing curve and a
// completion callback, or fade an image's colour. The scene's tween system advances them
// each frame (after physics, before drawing); a callback runs on the main thread.
// Switching an object off ends its tweens at their end values without calling back;
// destroying it drops them (TweenSystem.h).
#pragma once
#include <functional>
#include <optional>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

class SceneObject;
class Image;
class Scene;

// The standard easing curves, by the names content uses ("linear", "quadIn", "backOut", ...).
enum class Ease {
    Linear,
    QuadIn, QuadOut, QuadInOut,
    CubicIn, CubicOut, CubicInOut,
    QuartIn, QuartOut, QuartInOut,
    QuintIn, QuintOut, QuintInOut,
    SineIn, SineOut, SineInOut,
    ExpoIn, ExpoOut, ExpoInOut,
    CircIn, CircOut, CircInOut,
    BackIn, BackOut, BackInOut,
    ElasticIn, ElasticOut, ElasticInOut,
    BounceIn, BounceOut, BounceInOut,
};

std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease e);
// The curve at t in [0, 1].
float EaseValue(Ease e, float t);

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
