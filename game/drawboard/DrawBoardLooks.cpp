// The icons are signed-distance shapes on the engine's picture canvas, white on clear so the
// screen tints them; the clips are a pluck, a thud under a bell, a swish of noise and a buzz.
#include "game/drawboard/DrawBoardLooks.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/audio/ClipSynth.h"
#include "engine/core/Content.h"
#include "engine/render/PictureCanvas.h"
#include "game/common/CommonLooks.h"

namespace {

using eng::AudioClip;
using eng::Vec2;
using namespace eng::pic;

// ---- pictures ----

void DrawCheck(Canvas& c) {
    c.Fill([](Vec2 p) { return Stroke(p, {{-0.62f, 0.02f}, {-0.18f, 0.46f}, {0.64f, -0.46f}}, 0.13f); }, Grey(1));
}

void DrawScissors(Canvas& c) {
    c.Fill([](Vec2 p) {
        // Two blades crossing at the pin, two finger rings below.
        const float blades = std::min(Segment(p, {-0.38f, 0.28f}, {0.42f, -0.72f}, 0.09f),
                                      Segment(p, {0.38f, 0.28f}, {-0.42f, -0.72f}, 0.09f));
        const float rings = std::min(std::abs(Circle(p, {-0.42f, 0.5f}, 0.22f)) - 0.07f,
                                     std::abs(Circle(p, {0.42f, 0.5f}, 0.22f)) - 0.07f);
        return std::min(blades, rings);
    }, Grey(1));
}

void DrawPencil(Canvas& c) {
    // Lying on the diagonal, the point to the lower left (y grows down).
    c.Fill([](Vec2 p) { return Segment(p, {-0.12f, 0.12f}, {0.58f, -0.58f}, 0.17f); }, Grey(1));
    c.Fill([](Vec2 p) { return Polygon(p, {{-0.72f, 0.72f}, {-0.08f, 0.36f}, {-0.36f, 0.08f}}); }, Grey(1));
}

void AddPictures(eng::Content& content) {
    auto add = [&content](const char* name, int w, int h, std::function<void(Canvas&)> draw) {
        content.AddPicture(name, w, h, std::move(draw));
    };
    add("draw_check", 64, 64, DrawCheck);
    add("draw_scissors", 64, 64, DrawScissors);
    add("draw_pencil", 64, 64, DrawPencil);
    // Shared looks, under the block puzzle's names and sizes.
    looks::AddShared(content, {"white", "panel", "home", "restart"});
}

// ---- clips ----

using eng::synth::Bell;
using eng::synth::NoteHz;
using Synth = eng::synth::Canvas;

// A cube appears under the finger: a short bright pluck.
AudioClip MakeDraw() {
    Synth c(0.08);
    c.Tone(0, 0.08, NoteHz(88), NoteHz(86), 1.0, {0.001, 55, 0, 0.02}, {{1, 1}, {2, 0.3}, {3, 0.1}});
    return c.Finish("draw_tick", 0.35f);
}

// A shape is dropped and sinks in: a low thud under a soft bell.
AudioClip MakeDrop() {
    Synth c(0.45);
    c.Tone(0, 0.2, 150, 70, 1.0, {0.002, 18, 0, 0.04}, {{1, 1}, {2, 0.25}});
    Bell(c, 0.03, 0.4, 79, 0.5, 9);
    return c.Finish("draw_drop", 0.55f);
}

// The scattered cubes are cut away: a quick falling swish.
AudioClip MakeCut() {
    Synth c(0.3);
    c.Noise(0, 0.3, 8000, 900, 1.0, {0.01, 11, 0, 0.05});
    return c.Finish("draw_cut", 0.45f);
}

// A drop is refused: two short low buzzes.
AudioClip MakeRefuse() {
    Synth c(0.24);
    c.Tone(0, 0.09, 196, 180, 1.0, {0.002, 20, 0, 0.02}, {{1, 1}, {3, 0.35}, {5, 0.15}});
    c.Tone(0.12, 0.09, 175, 160, 1.0, {0.002, 20, 0, 0.02}, {{1, 1}, {3, 0.35}, {5, 0.15}});
    return c.Finish("draw_refuse", 0.45f);
}

void AddClips(eng::Content& content) {
    const std::pair<const char*, AudioClip (*)()> clips[] = {
        {"draw_tick", MakeDraw}, {"draw_drop", MakeDrop}, {"draw_cut", MakeCut}, {"draw_refuse", MakeRefuse}};
    for (const auto& [name, make] : clips) content.AddClip(name, make);
}

}  // namespace

void RegisterDrawBoardLooks(eng::Content& content) {
    AddPictures(content);
    AddClips(content);
}
