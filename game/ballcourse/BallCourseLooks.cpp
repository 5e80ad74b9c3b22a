// Pictures are signed-distance shapes, white on clear so the screen tints them; the clips are
// short synthesised sounds.
#include "game/ballcourse/BallCourseLooks.h"

#include <functional>
#include <utility>

#include "engine/audio/ClipSynth.h"
#include "engine/core/Content.h"
#include "engine/render/PictureCanvas.h"
#include "game/common/CommonLooks.h"

namespace ballcourse {

namespace {

using eng::AudioClip;
using eng::Vec2;
using namespace eng::pic;

// A cut gem seen from the front: a flat crown over a pointed pavilion, with its facets shaded.
void DrawDiamond(Canvas& c) {
    const std::vector<Vec2> outline{{-0.9f, -0.3f}, {-0.5f, -0.75f}, {0.5f, -0.75f}, {0.9f, -0.3f}, {0.0f, 0.85f}};
    c.Fill([&](Vec2 p) { return Polygon(p, outline); }, Grey(1));
    c.Fill([](Vec2 p) { return Polygon(p, {{-0.9f, -0.3f}, {0.9f, -0.3f}, {0.0f, 0.85f}}); }, Grey(0.82f));
    c.Fill([](Vec2 p) { return Polygon(p, {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.0f, 0.85f}}); }, Grey(0.93f));
}

// A ball of the course: a lit sphere with a soft highlight.
void DrawBall(Canvas& c) {
    c.Fill([](Vec2 p) { return Circle(p, {0, 0}, 0.95f); }, Grey(0.8f));
    c.Fill([](Vec2 p) { return Circle(p, {-0.28f, -0.3f}, 0.42f); }, Grey(1, 0.7f), 6);
}

void AddPictures(eng::Content& content) {
    auto add = [&content](const char* name, int w, int h, std::function<void(Canvas&)> draw) {
        content.AddPicture(name, w, h, std::move(draw));
    };
    add("course_diamond", 96, 96, DrawDiamond);
    add("course_ball", 64, 64, DrawBall);
    // Shared looks, under the block puzzle's names and sizes.
    looks::AddShared(content, {"white", "panel", "bar", "home", "restart", "play", "hand", "particle", "star"});
}

using eng::synth::Bell;
using eng::synth::NoteHz;
using Synth = eng::synth::Canvas;

// A ball leaves the launcher: a soft, short pop.
AudioClip MakeShot() {
    Synth c(0.07);
    c.Tone(0, 0.07, 520, 260, 1.0, {0.001, 60, 0, 0.01}, {{1, 1}, {2, 0.2}});
    return c.Finish("course_shot", 0.22f);
}

// A ball strikes a target: a knock with a little noise on top.
AudioClip MakeHit() {
    Synth c(0.16);
    c.Tone(0, 0.14, 210, 120, 1.0, {0.001, 30, 0, 0.03}, {{1, 1}, {2, 0.35}});
    c.Noise(0, 0.08, 5000, 1500, 0.5, {0.001, 50, 0, 0.02});
    return c.Finish("course_hit", 0.45f);
}

// A diamond is taken: two bright bells a fifth apart.
AudioClip MakeGem() {
    Synth c(0.5);
    Bell(c, 0, 0.35, 88, 0.6, 8);
    Bell(c, 0.07, 0.4, 95, 0.6, 8);
    return c.Finish("course_gem", 0.5f);
}

// The launcher breaks on a wall: a low falling thud under a burst of noise.
AudioClip MakeCrash() {
    Synth c(0.7);
    c.Tone(0, 0.5, 120, 45, 1.0, {0.002, 7, 0, 0.1}, {{1, 1}, {2, 0.4}, {3, 0.2}});
    c.Noise(0, 0.6, 6000, 300, 0.8, {0.002, 6, 0, 0.1});
    return c.Finish("course_crash", 0.7f);
}

// The finish: a rising major arpeggio.
AudioClip MakeFinish() {
    Synth c(1.0);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) Bell(c, i * 0.11, 0.55, notes[i], 0.55, 6);
    return c.Finish("course_finish", 0.55f);
}

void AddClips(eng::Content& content) {
    const std::pair<const char*, AudioClip (*)()> clips[] = {{"course_shot", MakeShot},
                                                            {"course_hit", MakeHit},
                                                            {"course_gem", MakeGem},
                                                            {"course_crash", MakeCrash},
                                                            {"course_finish", MakeFinish}};
    for (const auto& [name, make] : clips) content.AddClip(name, make);
}

}  // namespace

void RegisterBallCourseLooks(eng::Content& content) {
    AddPictures(content);
    AddClips(content);
}

}  // namespace ballcourse
