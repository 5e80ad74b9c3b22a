// The pictures are signed-distance shapes on the engine's picture canvas, drawn white or grey
// where the scene tints them (cubes, tiles, backdrop, rings, bar) and in colour where they are
// fixed (the end panel's pictures); the clips are bells, tones and filtered noise.
#include "game/numoria/NumoriaLooks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/audio/ClipSynth.h"
#include "engine/core/Content.h"
#include "engine/render/PictureCanvas.h"
#include "game/common/CommonLooks.h"

namespace {

using eng::AudioClip;
using eng::Color;
using eng::Vec2;
using namespace eng::pic;

// ---- pictures ----

// A floor tile: a raised square with a groove round it, lighter at the top.
void DrawTile(Canvas& c) {
    c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(0.92f), 0.2f); }, Grey(0.78f), 3);
    c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(0.8f), 0.16f); },
           [](Vec2 p) { return Grey(1.0f - 0.1f * (p.y + 1) * 0.5f); }, 2);
}

// The board's backdrop, as tall as the board (5.5 x 9.5): a soft rim round a plain face. The
// scene tints it dark blue, and red while the top row is reached.
constexpr float kBackdropHalfHeight = 1.75f;
void DrawBackdrop(Canvas& c) {
    const Vec2 half(0.97f, kBackdropHalfHeight - 0.03f);
    c.Fill([=](Vec2 p) { return RoundBox(p, Vec2(0), half, 0.16f); }, Grey(1), 2);
    c.Fill([=](Vec2 p) { return RoundBox(p, Vec2(0), half - Vec2(0.05f), 0.12f); },
           [](Vec2 p) { return Grey(0.86f + 0.06f * (p.y / kBackdropHalfHeight)); }, 6);
}

// A thick ring with round ends: radial fills eat it away as the time runs out.
void DrawTimerRing(Canvas& c) {
    c.Fill([](Vec2 p) { return std::abs(Circle(p, Vec2(0), 0.8f)) - 0.15f; }, Grey(1));
    // Twelve notches, as on a clock face.
    c.Fill([](Vec2 p) {
        float d = 1e9f;
        for (int i = 0; i < 12; ++i) {
            const Vec2 dir = Rotate(Vec2(1, 0), 30.0f * static_cast<float>(i));
            d = std::min(d, Segment(p, dir * 0.72f, dir * 0.88f, 0.025f));
        }
        return d;
    }, Grey(0.7f));
}

float Heart(Vec2 p) {
    // Two discs over a turned square, the point downward (y grows down).
    const float lobes = std::min(Circle(p, {-0.2f, -0.12f}, 0.23f), Circle(p, {0.2f, -0.12f}, 0.23f));
    const Vec2 q = Rotate(p - Vec2(0, 0.06f), 45.0f);
    return std::min(lobes, RoundBox(q, Vec2(0), Vec2(0.26f), 0.04f));
}

// The revive countdown: a ring round a heart, eaten away as the offer runs out.
void DrawReviveRing(Canvas& c) {
    c.Fill([](Vec2 p) { return std::abs(Circle(p, Vec2(0), 0.82f)) - 0.13f; }, Grey(1));
    c.Fill(Heart, Grey(1));
}

// The level bar's bed: a pill eight times as wide as tall, with a light rim.
void DrawBarBed(Canvas& c) {
    c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(7.94f, 0.94f), 0.94f); }, Grey(1));
    c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(7.78f, 0.78f), 0.78f); }, Grey(0.55f));
}

// A lost game: a warning sign, coral with a white mark.
void DrawLost(Canvas& c) {
    const Color rim = Color::Rgb255(168, 40, 52);
    const Color top = Color::Rgb255(255, 122, 110);
    const Color bottom = Color::Rgb255(226, 70, 78);
    const std::vector<Vec2> tri{{0, -0.82f}, {0.86f, 0.68f}, {-0.86f, 0.68f}};
    c.Fill([=](Vec2 p) { return Polygon(p, tri) - 0.1f; }, rim);
    c.Fill([=](Vec2 p) { return Polygon(p, tri) - 0.03f; },
           [=](Vec2 p) { return Color::Lerp(top, bottom, std::clamp((p.y + 0.8f) / 1.5f, 0.0f, 1.0f)); });
    c.Fill([](Vec2 p) {
        return std::min(Segment(p, {0, -0.36f}, {0, 0.18f}, 0.1f), Circle(p, {0, 0.44f}, 0.11f));
    }, Grey(1));
}

// A completed level: a gold star with a rim and a shine.
void DrawLevelDone(Canvas& c) {
    const Color rim = Color::Rgb255(196, 128, 16);
    const Color light = Color::Rgb255(255, 236, 150);
    const Color gold = Color::Rgb255(255, 196, 40);
    const auto star = StarPoints({0, 0.06f}, 0.9f, 0.42f);
    c.Fill([=](Vec2 p) { return Polygon(p, star) - 0.08f; }, rim);
    c.Fill([=](Vec2 p) { return Polygon(p, star); },
           [=](Vec2 p) { return Color::Lerp(light, gold, std::clamp((p.x + p.y) * 0.5f + 0.5f, 0.0f, 1.0f)); });
    c.Fill([](Vec2 p) { return Polygon(p, StarPoints({0, 0.06f}, 0.34f, 0.16f)); }, Grey(1, 0.45f));
}

void AddPictures(eng::Content& content) {
    auto add = [&content](const char* name, int w, int h, std::function<void(Canvas&)> draw) {
        content.AddPicture(name, w, h, std::move(draw));
    };
    static const char* const kNumbers[] = {"num1", "num2", "num3", "num4", "num5"};
    for (int n = 1; n <= 5; ++n) add(kNumbers[n - 1], 128, 128, [n](Canvas& c) { looks::NumberCube(c, n); });
    add("numtile", 128, 128, DrawTile);
    add("num_backdrop", 128, static_cast<int>(128 * kBackdropHalfHeight), DrawBackdrop);
    add("num_timer", 256, 256, DrawTimerRing);
    add("num_revive", 128, 128, DrawReviveRing);
    add("num_bar", 256, 32, DrawBarBed);
    add("end_lost", 128, 128, DrawLost);
    add("end_level", 128, 128, DrawLevelDone);
    // Shared looks, under the block puzzle's names and sizes.
    looks::AddShared(content, {"white", "hand", "sound_on", "sound_off", "ring", "panel", "star", "particle", "home",
                               "settings"});
}

// ---- clips ----

using eng::synth::Bell;
using eng::synth::Envelope;
using eng::synth::NoteHz;
using eng::synth::Partial;
using Synth = eng::synth::Canvas;

// A cube joins or leaves the sum: a soft wooden knock.
AudioClip MakeTick() {
    Synth c(0.07);
    c.Tone(0, 0.07, NoteHz(86), NoteHz(83), 1.0, {0.001, 60, 0, 0.02}, {{1, 1}, {2.76, 0.2}});
    c.Noise(0, 0.015, 6000, 2500, 0.35, {0.0005, 250, 0, 0.005});
    return c.Finish("num_tick", 0.4f);
}

// The sum meets the target: two bells a fifth apart.
AudioClip MakeMatch() {
    Synth c(0.42);
    Bell(c, 0, 0.3, 81, 0.9, 12);
    Bell(c, 0.07, 0.35, 88, 0.8, 10);
    return c.Finish("num_match", 0.5f);
}

// A row rises: a short airy sweep upward.
AudioClip MakeWhip() {
    Synth c(0.28);
    c.Noise(0, 0.28, 500, 4200, 1.0, {0.05, 10, 0, 0.06});
    c.Tone(0, 0.28, 180, 420, 0.15, {0.04, 11, 0, 0.06}, {{1, 1}, {2, 0.2}});
    return c.Finish("num_whip", 0.45f);
}

// A level completed: a rising arpeggio that lands on a held chord.
AudioClip MakeLevel() {
    Synth c(1.2);
    const int notes[] = {74, 78, 81, 86};  // D major, rising
    for (int i = 0; i < 4; ++i) Bell(c, 0.1 * i, 0.35, notes[i], 0.8, 7);
    Bell(c, 0.42, 0.78, 86, 0.8, 3);
    Bell(c, 0.42, 0.78, 78, 0.35, 3);
    Bell(c, 0.42, 0.78, 81, 0.35, 3);
    return c.Finish("num_level", 0.6f);
}

// A lost game: three soft falling steps and a low note that fades.
AudioClip MakeLost() {
    Synth c(1.3);
    const std::initializer_list<Partial> soft = {{1, 1}, {2, 0.15}, {3, 0.06}};
    const Envelope step{0.01, 4, 0.5, 0.05};
    c.Tone(0.00, 0.24, NoteHz(69), NoteHz(69), 1.0, step, soft);
    c.Tone(0.22, 0.24, NoteHz(65), NoteHz(65), 1.0, step, soft);
    c.Tone(0.44, 0.24, NoteHz(62), NoteHz(62), 1.0, step, soft);
    c.Tone(0.66, 0.64, NoteHz(57), NoteHz(57) * 0.98, 1.0, {0.01, 2.5, 0.3, 0.25}, soft);
    return c.Finish("num_lost", 0.5f);
}

void AddClips(eng::Content& content) {
    const std::pair<const char*, AudioClip (*)()> clips[] = {
        {"num_tick", MakeTick}, {"num_match", MakeMatch}, {"num_whip", MakeWhip},
        {"num_level", MakeLevel}, {"num_lost", MakeLost}};
    for (const auto& [name, make] : clips) content.AddClip(name, make);
}

}  // namespace

void RegisterNumoriaLooks(eng::Content& content) {
    AddPictures(content);
    AddClips(content);
}
