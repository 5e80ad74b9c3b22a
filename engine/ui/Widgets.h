// The controls screens are made of. Each is a component on an object that has a
// RectTransform, under a Canvas. They are data here; the UI system lays them out and routes
// touches, the renderer draws them.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

enum class TextAlign { Left, Center, Right };

class Text : public Component {
public:
    std::string text;      // UTF-8; "\n" breaks lines
    float fontSize = 36;   // canvas units
    Color color{};
    TextAlign align = TextAlign::Center;
    bool bold = false;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Component {
public:
    std::string sprite;    // atlas name; empty draws a plain rectangle
    Color color{};
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;  // 0..1
    bool raycastTarget = false;  // a plain picture lets touches through unless asked
    // Drawn in nine slices when above 0: the picture's outer sliceShare of each side (a share
    // of its size, below 0.5) is its corners and edges, drawn sliceBorder canvas units deep
    // (at most half the rectangle) while the middle stretches, so rounded corners stay round
    // at any size. With a fill method the picture stretches whole.
    float sliceBorder = 0;
    float sliceShare = 0.25f;
};

class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    // Kept within [minValue, maxValue].
    void SetValue(float v);
    float value() const { return value_; }
    void SetMaxValue(float m);
    float normalized() const;
    Color fillColor = Color::Rgb255(255, 205, 64);
    Color backgroundColor = Color::Rgb255(30, 40, 70, 0.6f);

private:
    float value_ = 0;
};

class Button : public Component {
public:
    bool interactable = true;
    std::function<void()> onClick;  // the operation the control calls
    Color normalColor{};
    Color pressedColor = Color(0.8f, 0.8f, 0.8f, 1);
    Color disabledColor = Color(0.6f, 0.6f, 0.6f, 0.5f);
    bool pressed = false;  // held down right now (drawn darker)
    // The press went down and came up on it: call the operation.
    void Click();
};

// A group whose alpha applies to everything inside it; a hidden one (alpha 0, or not
// blocking) takes no touches.
class FadePanel : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace eng
