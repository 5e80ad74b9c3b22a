// Small helpers the scene builders lay their screens out with: controls on a canvas, each a
// named object with a RectTransform, placed by one anchor point, a position and a size in
// canvas units (540 x 960 reference).
#pragma once
#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace eng {
class Button;
class FadePanel;
class Image;
class Scene;
class SceneObject;
class Text;
}  // namespace eng

// The colours the puzzle's screens share.
namespace palette {
inline constexpr eng::Color kWhite = eng::Color(1, 1, 1, 1);
inline constexpr eng::Color kInk = eng::Color::Rgb255(30, 50, 90);
inline constexpr eng::Color kDeepBlue = eng::Color::Rgb255(24, 54, 108);
inline constexpr eng::Color kMenuDay = eng::Color::Rgb255(62, 140, 214);
inline constexpr eng::Color kHighlight = eng::Color::Rgb255(255, 216, 0);
inline constexpr eng::Color kGo = eng::Color::Rgb255(86, 196, 118);
inline constexpr eng::Color kShade = eng::Color::Rgb255(8, 20, 44, 0.8f);
}  // namespace palette

class SceneUi {
public:
    explicit SceneUi(eng::Scene& scene) : s_(scene) {}

    static constexpr eng::Color kInk = palette::kInk;

    eng::SceneObject* Node(const std::string& name, eng::SceneObject* parent, eng::Vec2 anchor, eng::Vec2 pos,
                           eng::Vec2 size);
    // Spans the parent's whole rectangle.
    eng::SceneObject* Stretch(const std::string& name, eng::SceneObject* parent);
    eng::Text* Label(const std::string& name, eng::SceneObject* parent, eng::Vec2 anchor, eng::Vec2 pos,
                     eng::Vec2 size, const std::string& text, float fontSize, eng::Color color = eng::Color(),
                     bool bold = false);
    eng::Image* Picture(const std::string& name, eng::SceneObject* parent, eng::Vec2 anchor, eng::Vec2 pos,
                        eng::Vec2 size, const std::string& sprite, eng::Color color);
    // A button named after the operation it calls, with an optional caption inside it.
    eng::Button* Control(const std::string& name, eng::SceneObject* parent, eng::Vec2 anchor, eng::Vec2 pos,
                         eng::Vec2 size, const std::string& sprite, eng::Color color, std::function<void()> onClick,
                         const std::string& caption = "", float fontSize = 28, eng::Color captionColor = kInk);
    // A full-screen fading panel with a plain background; it takes the touches while shown.
    eng::FadePanel* Panel(const std::string& name, eng::SceneObject* parent, eng::Color background, bool shown,
                          float alpha);

private:
    eng::Scene& s_;
};
