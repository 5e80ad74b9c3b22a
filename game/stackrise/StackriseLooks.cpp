// The pictures are signed-distance shapes on the engine's picture canvas; the clips are tones,
// FM bells and filtered noise on its clip canvas. Both are exact to the pixel and the sample the
// game shows and plays: the order of registration decides where a picture lands in the atlas.
#include "game/stackrise/StackriseLooks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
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

const Color kMark = Grey(0.22f);

// The black cube's mark: a padlock in the cube's ink, so the cube reads as locked without
// telling its grey from the plain cube's.
float Lock(Vec2 p) {
    // Distances are negative inside a shape, so min joins shapes and max(a, -b) cuts b out of a. y
    // grows downward: the arc from 180 to 360 degrees is the upper half of the ring. The body's
    // top lies at 0.16 - 0.28 = -0.12.
    float body = RoundBox(p, {0, 0.16f}, {0.36f, 0.28f}, 0.07f);
    float shackle = ArcStroke(p, {0, -0.14f}, 0.22f, 180, 360, 0.07f);
    // The straight legs continue the arc's two ends at x = -0.22 and 0.22 down to y = -0.02, past
    // the body's top at -0.12, so no gap opens between shackle and body.
    shackle = std::min(shackle, Segment(p, {-0.22f, -0.14f}, {-0.22f, -0.02f}, 0.07f));
    shackle = std::min(shackle, Segment(p, {0.22f, -0.14f}, {0.22f, -0.02f}, 0.07f));
    float keyhole = std::min(Circle(p, {0, 0.1f}, 0.075f), Segment(p, {0, 0.1f}, {0, 0.27f}, 0.035f));
    return std::min(std::max(body, -keyhole), shackle);
}

// The unit vector d turns one drawing into both marks: every point is a multiple of d, so the
// horizontal arrow's shaft runs from x = -0.3 to 0.3 and its tips are placed at -0.62 and 0.62.
// Taking 0.02 off the distance grows each head by that much and softens its corners.
void DrawDoubleArrow(Canvas& c, bool vertical) {
    Vec2 d = vertical ? Vec2(0, 1) : Vec2(1, 0);
    c.Fill([=](Vec2 p) { return Segment(p, -d * 0.3f, d * 0.3f, 0.075f); }, kMark);
    c.Fill([=](Vec2 p) { return Polygon(p, looks::ArrowHead(d * 0.62f, d, 0.34f, 0.26f)) - 0.02f; }, kMark);
    c.Fill([=](Vec2 p) { return Polygon(p, looks::ArrowHead(-d * 0.62f, -d, 0.34f, 0.26f)) - 0.02f; },
           kMark);
}

// The cup is a box cut by a circle. The circle meets the box's sides at about y = -0.12 and its
// bottom edge, y = 0, at about x = 0.29, so the cup narrows from a half-width of 0.45 to 0.29. The
// absolute value of a circle's distance less 0.06 leaves a ring 0.12 wide, which makes each
// handle.
float Trophy(Vec2 p) {
    float cup = std::max(RoundBox(p, {0, -0.35f}, {0.45f, 0.35f}, 0.02f),
                         Circle(p, {0, -0.55f}, 0.62f));
    float handles = std::min(std::abs(Circle(p, {-0.48f, -0.4f}, 0.2f)) - 0.06f,
                             std::abs(Circle(p, {0.48f, -0.4f}, 0.2f)) - 0.06f);
    float stem = RoundBox(p, {0, 0.25f}, {0.09f, 0.25f}, 0.02f);
    float base = RoundBox(p, {0, 0.68f}, {0.38f, 0.1f}, 0.05f);
    return std::min({cup, handles, stem, base});
}

void AddPictures(eng::Content& content) {
    const Color white = Grey(1);
    const Color gold = Color::Rgb255(255, 200, 50);
    const Color goldDark = Color::Rgb255(196, 128, 16);
    const Color goldLight = Color::Rgb255(255, 232, 140);
    // The drawing function is moved into the content, not called here. Drawings that use the local
    // colours therefore capture them by value; a reference would dangle if the drawing ran after
    // AddPictures had returned.
    auto add = [&content](const char* name, int w, int h, std::function<void(Canvas&)> draw) {
        content.AddPicture(name, w, h, std::move(draw));
    };
    add("white", 4, 4, looks::White);
    add("cube", 128, 128, [](Canvas& c) { looks::CubeFace(c); });
    // The comma keeps both calls in one statement and still runs them left to right: the face
    // first, then the arrow over it. The other way round the face would cover the mark.
    add("cube_row", 128, 128, [](Canvas& c) { looks::CubeFace(c), DrawDoubleArrow(c, false); });
    add("cube_column", 128, 128, [](Canvas& c) { looks::CubeFace(c), DrawDoubleArrow(c, true); });
    add("cube_double", 128, 128, [](Canvas& c) {
        // Two nested frames: the cube takes two cuts.
        looks::CubeFace(c);
        // Each frame is a band 0.1 wide around a box's edge: the outer one spans 0.49 to 0.59 from
        // the centre, the inner one 0.23 to 0.33, so 0.16 of plain face stays visible between
        // them.
        c.Fill([](Vec2 p) {
            return std::min(std::abs(RoundBox(p, Vec2(0), Vec2(0.54f), 0.16f)) - 0.05f,
                            std::abs(RoundBox(p, Vec2(0), Vec2(0.28f), 0.08f)) - 0.05f);
        }, Grey(0.35f));
    });
    add("cube_black", 128, 128, [](Canvas& c) {
        looks::CubeFace(c, 0.45f);
        c.Fill([](Vec2 p) {
            return std::min(Segment(p, {-0.36f, -0.36f}, {0.36f, 0.36f}, 0.08f),
                            Segment(p, {-0.36f, 0.36f}, {0.36f, -0.36f}, 0.08f));
        }, Grey(0.85f));
    });
    // Drawn over a black cube's own picture; clear elsewhere, so the cube keeps its colour.
    add("cube_lock", 128, 128, [](Canvas& c) {
        // A copy of the lock grown by 0.045 goes down first; the dark lock then covers its middle,
        // and only a pale rim stays to set the mark off from the cube.
        c.Fill([](Vec2 p) { return Lock(p) - 0.045f; }, Grey(1, 0.55f));
        c.Fill(Lock, Grey(0.3f));
    });
    // n counts from 1 because it is also the digit drawn, hence the n - 1 for the name. Each
    // drawing captures its own copy of n, as the loop variable changes and then ends.
    for (int n = 1; n <= 5; ++n) {
        static const char* names[] = {"num1", "num2", "num3", "num4", "num5"};
        add(names[n - 1], 128, 128, [n](Canvas& c) { looks::NumberCube(c, n); });
    }
    add("tile", 128, 128, [](Canvas& c) {
        c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(0.9f), 0.22f); }, Grey(0.9f), 4);
        // The face darkens slightly from top to bottom: the formula gives grey 1.0 at y = -1 and
        // 0.94 at y = 1. The larger box drawn before it remains as a rim.
        c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(0.72f), 0.16f); },
               [](Vec2 p) { return Grey(1.0f - 0.06f * (p.y + 1) * 0.5f); }, 8);
    });
    add("coin", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 0.92f); }, goldDark);
        // The blend runs along the diagonal: x + y = -1 gives the light gold, 0 the halfway tone
        // and 1 the full gold. On this disc x + y reaches about 1.13, so without the clamp the
        // blend factor would leave the range 0 to 1.
        c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 0.8f); },
               [=](Vec2 p) { return Color::Lerp(goldLight, gold, std::clamp((p.x + p.y) * 0.5f + 0.5f, 0.0f, 1.0f)); });
        c.Fill([](Vec2 p) { return std::abs(Circle(p, Vec2(0), 0.6f)) - 0.035f; }, goldDark);
        c.Fill([](Vec2 p) { return Polygon(p, StarPoints({0, 0.03f}, 0.4f, 0.17f)); }, goldDark);
        // Two circles of the same size, the second shifted by (0.1, 0.1) and cut out of the first,
        // leave a sliver about 0.14 wide at its thickest.
        c.Fill([](Vec2 p) {  // shine: a crescent on the upper left
            return std::max(Circle(p, Vec2(0), 0.76f), -Circle(p, {0.1f, 0.1f}, 0.76f));
        }, Grey(1, 0.6f));
    });
    // The shared pictures come in two calls, here and after the power-up, because each group holds
    // its own place in the registration order. Merging the lists would move the pictures between
    // them in the atlas.
    looks::AddShared(content, {"hand", "sound_on", "sound_off"});
    // The second circle, up and to the right, bites into the disc and leaves a crescent that opens
    // that way.
    add("night", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) {
            return std::max(Circle(p, Vec2(0), 0.78f), -Circle(p, {0.42f, -0.3f}, 0.62f));
        }, white);
    });
    add("day", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 0.42f); }, white);
        c.Fill([](Vec2 p) {
            // The huge starting distance loses to the first ray, and the loop then keeps the
            // nearest of the eight, 45 degrees apart. With their rounded ends the rays begin at
            // 0.6 - 0.07 = 0.53, clear of the disc's edge at 0.42.
            float d = 1e9f;
            for (int i = 0; i < 8; ++i) {
                Vec2 dir = Rotate(Vec2(1, 0), 45.0f * i);
                d = std::min(d, Segment(p, dir * 0.6f, dir * 0.86f, 0.07f));
            }
            return d;
        }, white);
    });
    add("powerup", 128, 128, [=](Canvas& c) {
        const std::vector<Vec2> bolt{{0.15f, -0.9f}, {-0.5f, 0.12f}, {-0.05f, 0.12f},
                                     {-0.2f, 0.9f}, {0.5f, -0.18f}, {0.05f, -0.18f}};
        // The same outline grown by 0.07 lies under the bolt and shows as a dark border. Both
        // fills keep their own copy of the corner list.
        c.Fill([=](Vec2 p) { return Polygon(p, bolt) - 0.07f; }, goldDark);
        c.Fill([=](Vec2 p) { return Polygon(p, bolt); },
               [=](Vec2 p) { return Color::Lerp(goldLight, gold, std::clamp(p.y * 0.5f + 0.5f, 0.0f, 1.0f)); });
    });
    looks::AddShared(content, {"ring", "disc", "panel", "bar", "arrow", "star", "glow", "particle"});
    add("trophy", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return Trophy(p) - 0.05f; }, goldDark);
        // The blend runs from left to right. The handles reach x = -0.74 and 0.74, which gives
        // factors of about 0.06 and 0.94, so the whole trophy stays within the gradient.
        c.Fill(Trophy, [=](Vec2 p) {
            return Color::Lerp(goldLight, gold, std::clamp(p.x * 0.6f + 0.5f, 0.0f, 1.0f));
        });
        c.Fill([](Vec2 p) { return Polygon(p, StarPoints({0, -0.38f}, 0.22f, 0.09f)); }, goldDark);
    });
    add("home", 128, 128, looks::Home);
    add("restart", 128, 128, looks::Restart);
    add("return", 128, 128, looks::Restart);  // the end panel asks for these two by name
    add("play", 128, 128, looks::Play);
    // Pictures are found by name, so the same drawing is registered once for each name that scenes
    // use.
    add("PlayImg", 128, 128, looks::Play);
    add("close", 128, 128, looks::Close);
    add("settings", 128, 128, looks::Settings);
}

// ---- clips ----

using eng::synth::Bell;
using eng::synth::Envelope;
using eng::synth::NoteHz;
using eng::synth::Partial;
using Synth = eng::synth::Canvas;

AudioClip MakeTick() {
    Synth c(0.06);
    // The pitch slides down two semitones within the clip. Each pair in the last list is a
    // partial: its multiple of the base frequency and its strength.
    c.Tone(0, 0.06, NoteHz(91), NoteHz(89), 1.0, {0.001, 70, 0, 0.015}, {{1, 1}, {2, 0.25}, {3, 0.08}});
    return c.Finish("tick", 0.4f);
}

AudioClip MakeMatch() {
    Synth c(0.24);
    Bell(c, 0, 0.24, 84, 1.0, 16);
    return c.Finish("match", 0.5f);
}

AudioClip MakeWhip() {
    Synth c(0.32);
    // The noise sweeps upward by a factor of ten and carries the sound; the tone below it triples
    // its pitch over the same time at a much lower level.
    c.Noise(0, 0.32, 700, 7000, 1.0, {0.07, 9, 0, 0.06});
    c.Tone(0, 0.32, 260, 780, 0.12, {0.06, 10, 0, 0.06}, {{1, 1}});
    return c.Finish("whip", 0.5f);
}

AudioClip MakeClear() {
    Synth c(0.55);
    const int notes[] = {84, 88, 91, 96};  // C major, rising
    // Each bell starts 0.045 s after the one before and rings to the end of the clip: the last
    // starts at 0.135 s and lasts 0.415 s. A change to the clip's length has to be made in this
    // formula too.
    for (int i = 0; i < 4; ++i) Bell(c, 0.045 * i, 0.55 - 0.045 * i, notes[i], 0.7, 9);
    return c.Finish("clear", 0.55f);
}

AudioClip MakeClick() {
    Synth c(0.07);
    c.Tone(0, 0.07, NoteHz(96), NoteHz(93), 1.0, {0.0005, 75, 0, 0.015}, {{1, 1}, {1.5, 0.3}});
    c.Noise(0, 0.02, 9000, 3000, 0.6, {0.0005, 220, 0, 0.005});
    return c.Finish("click", 0.45f);
}

AudioClip MakeCoin() {
    Synth c(0.45);
    const Envelope first{0.002, 6, 0.7, 0.01};
    c.Tone(0, 0.08, NoteHz(83), NoteHz(83), 1.0, first, {{1, 1}, {3, 0.25}, {5, 0.1}});
    // The second note, five semitones up, enters at 0.075 s while the first still sounds until
    // 0.08 s, so there is no gap between them. It ends with the clip: 0.075 + 0.375 = 0.45.
    c.Tone(0.075, 0.375, NoteHz(88), NoteHz(88), 1.0, {0.002, 7, 0, 0.05}, {{1, 1}, {3, 0.25}, {5, 0.1}});
    return c.Finish("coin", 0.45f);
}

AudioClip MakeStage() {
    Synth c(1.1);
    const int notes[] = {72, 76, 79};  // C E G, then a held C with its chord beneath
    // The run steps every 0.11 s, but each note lasts 0.3 s, so neighbours overlap. The held chord
    // takes the next step, 3 * 0.11 = 0.33 s, and fills the rest: 0.33 + 0.77 = 1.1.
    for (int i = 0; i < 3; ++i) Bell(c, 0.11 * i, 0.3, notes[i], 0.8, 8);
    Bell(c, 0.33, 0.77, 84, 0.9, 3.5);
    Bell(c, 0.33, 0.77, 76, 0.35, 3.5);
    Bell(c, 0.33, 0.77, 79, 0.35, 3.5);
    return c.Finish("stage", 0.6f);
}

AudioClip MakeLoss() {
    Synth c(1.5);
    // Three falling steps and a long last note that sags a little: gentle, not harsh.
    const std::initializer_list<Partial> soft = {{1, 1}, {3, 0.11}, {5, 0.04}};
    const Envelope step{0.01, 3, 0.6, 0.05};
    // Each step lasts 0.28 s and the next begins after 0.25 s, so they join with an overlap of
    // 0.03 s. The steps fall by one semitone each; the last note's factor of 0.97 is a further
    // drop of about half a semitone.
    c.Tone(0.00, 0.28, NoteHz(67), NoteHz(67), 1.0, step, soft);
    c.Tone(0.25, 0.28, NoteHz(66), NoteHz(66), 1.0, step, soft);
    c.Tone(0.50, 0.28, NoteHz(65), NoteHz(65), 1.0, step, soft);
    c.Tone(0.75, 0.75, NoteHz(64), NoteHz(64) * 0.97, 1.0, {0.01, 2.5, 0.3, 0.25}, soft);
    return c.Finish("loss", 0.5f);
}

AudioClip MakeShake() {
    Synth c(0.3);
    // A low tone falling from 120 to 45 Hz gives the weight, and noise in the first 0.09 s gives
    // the impact.
    c.Tone(0, 0.3, 120, 45, 1.0, {0.002, 13, 0, 0.05}, {{1, 1}, {2, 0.2}});
    c.Noise(0, 0.09, 1400, 250, 0.8, {0.001, 45, 0, 0.02});
    return c.Finish("shake", 0.7f);
}

AudioClip MakePop() {
    Synth c(0.09);
    c.Tone(0, 0.09, 380, 1400, 1.0, {0.001, 38, 0, 0.015}, {{1, 1}, {2, 0.1}});
    return c.Finish("pop", 0.5f);
}

AudioClip MakeButton() {
    Synth c(0.1);
    const Envelope env{0.001, 45, 0, 0.02};
    c.Tone(0, 0.1, NoteHz(81), NoteHz(80), 1.0, env, {{1, 1}, {2, 0.15}});
    // A quieter steady note above the main one; sharing one envelope makes the two fade together
    // as a single sound.
    c.Tone(0, 0.1, NoteHz(88), NoteHz(88), 0.3, env, {{1, 1}});
    return c.Finish("button", 0.4f);
}

void AddClips(eng::Content& content) {
    // The table holds functions, not finished clips, and AddClip receives the function. Each name
    // here matches the one its function passes to Finish, so a renamed clip has to change in both
    // places.
    const std::pair<const char*, AudioClip (*)()> clips[] = {
        {"tick", MakeTick},   {"match", MakeMatch}, {"whip", MakeWhip},   {"clear", MakeClear},
        {"click", MakeClick}, {"coin", MakeCoin},   {"stage", MakeStage}, {"loss", MakeLoss},
        {"shake", MakeShake}, {"pop", MakePop},     {"button", MakeButton}};
    for (const auto& [name, make] : clips) content.AddClip(name, make);
}

}  // namespace

void RegisterStackriseLooks(eng::Content& content) {
    AddPictures(content);
    AddClips(content);
    looks::AddCard(content);
}

const BoardPalette& PaletteOf(bool cutRefill) {
    // Both palettes are built on the first call and live until the program ends, so callers may
    // keep the returned reference. The values stand in field order: menu by day, menu by night,
    // header by night.
    static const BoardPalette rise{Color::Rgb255(62, 140, 214), Color::Rgb255(15, 88, 147), Color::Rgb255(8, 44, 82)};
    static const BoardPalette refill{Color::Rgb255(124, 88, 200), Color::Rgb255(56, 38, 118), Color::Rgb255(34, 22, 74)};
    return cutRefill ? refill : rise;
}

Color MenuColor(bool cutRefill, bool night) {
    const BoardPalette& p = PaletteOf(cutRefill);
    return night ? p.menuNight : p.menuDay;
}

Color HeaderColor(bool cutRefill, bool night) {
    const BoardPalette& p = PaletteOf(cutRefill);
    // By day the header shares the home screen's colour; only by night does it have its own. On
    // the rising board that is (8, 44, 82) against the menu's (15, 88, 147).
    return night ? p.headerNight : p.menuDay;
}

void FinishStackriseLooks(eng::Scene& scene) {
    looks::UseCards(scene);
    looks::SnapTypeScale(scene);
}
