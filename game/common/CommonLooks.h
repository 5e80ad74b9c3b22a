// Pictures several games want (white, panels, bars, discs, rings, glows, particles, arrows,
// stars, cubes, number cubes, the hand and the usual control icons), as draw functions for the engine's picture canvas. A game
// registers the ones it uses, under the names and sizes it wants, with its own looks
// (eng::Content::AddPicture); the sizes below are what the block puzzle draws them at.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {
class Content;
class Scene;
class Image;
}
namespace eng::pic {
class Canvas;
}

namespace looks {

// Registers the shared pictures of these names, in this order, at the sizes below. The first
// registration of a name wins, so every game that shares one must register it alike; an
// unknown name throws std::invalid_argument.
void AddShared(eng::Content& content, std::initializer_list<const char*> names);

// The three corners of an arrow head whose tip points along dir (a unit vector).
std::vector<eng::Vec2> ArrowHead(eng::Vec2 tip, eng::Vec2 dir, float len, float halfWidth);

// All opaque white (4 x 4): plain quads and backgrounds tinted by the game.
void White(eng::pic::Canvas& c);
void Panel(eng::pic::Canvas& c);     // a rounded square (128 x 128)
void Bar(eng::pic::Canvas& c);       // a pill four times as wide as tall (256 x 64)
void Disc(eng::pic::Canvas& c);      // 128 x 128
void Ring(eng::pic::Canvas& c);      // a thin circle (256 x 256)
void Glow(eng::pic::Canvas& c);      // a soft round light fading out (128 x 128)
void Particle(eng::pic::Canvas& c);  // a small soft dot (32 x 32)
void Arrow(eng::pic::Canvas& c);     // points right; rotate to aim (128 x 128)
void Star(eng::pic::Canvas& c);      // 128 x 128
// Control icons, white on clear, 128 x 128.
void SoundOn(eng::pic::Canvas& c);
void SoundOff(eng::pic::Canvas& c);
void Home(eng::pic::Canvas& c);
void Restart(eng::pic::Canvas& c);   // a circling arrow
void Play(eng::pic::Canvas& c);
void Close(eng::pic::Canvas& c);
void Settings(eng::pic::Canvas& c);  // a gear
// A white cube face lit from the top left; brightness below 1 darkens it (128 x 128).
void CubeFace(eng::pic::Canvas& c, float brightness = 1.0f);
// The cube face with the digit n (1 to 5) on it in dark ink (128 x 128).
void NumberCube(eng::pic::Canvas& c, int n);
// A pointing hand, white with a dark outline (128 x 128).
void Hand(eng::pic::Canvas& c);

// ---- cards with even round corners ----
// A square picture stretched over a wide card bulges at its ends; the card picture is drawn
// in nine slices instead, its corners kCardCorner canvas units round (half the height when
// the card is lower than that: a pill) at any size.
inline constexpr float kCardCorner = 20;  // canvas units
inline constexpr const char* kCardPicture = "card";
// A white rounded square filling the canvas, its corners kCardCorner out of kCardSide.
void Card(eng::pic::Canvas& c);
// Registers the card picture.
void AddCard(eng::Content& content);
// Draws image as a card: the card picture, sliced at its corners.
void MakeCard(eng::Image& image);
// Every image of the scene drawn with the square "panel" or the "bar" picture at a size of its
// own is drawn as a card instead. Returns how many it changed.
int UseCards(eng::Scene& scene);

// ---- one type scale ----
// The sizes texts come in (canvas units), from captions to the title. SnapTypeScale moves every
// text of a scene down to the nearest step, so headings, labels and toasts agree, and a text
// never grows out of the box it was laid out in (a text below the smallest step keeps its size).
inline constexpr float kTypeScale[] = {14, 16, 20, 24, 28, 34, 46, 52, 64};
float TypeStep(float fontSize);
void SnapTypeScale(eng::Scene& scene);

}  // namespace looks
