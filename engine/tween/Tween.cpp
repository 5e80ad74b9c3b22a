/*
 * Translates between easing names and the Ease enum, evaluates the curves through tweeny, and
 * forwards tween requests to the scene's TweenSystem. A name is reduced to a family and a
 * direction, then looked up in kEases, the same table that gives the name back. EaseValue keeps no
 * state: TweenSystem hands it the elapsed fraction each frame and blends with the result. Starting
 * a tween and cancelling one reach the system differently, as a scene may have none when something
 * is cancelled.
 */
#include "engine/tween/Tween.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>  // tweeny needs it first with g++ 12
#include <string>

#include <tweeny/tweeny.h>

#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"

namespace eng {

namespace {

// The table holds views of string literals, which last for the whole run, so EaseName can return
// one without copying.
struct EaseEntry {
    Ease ease;
    std::string_view name;
};

// Our own names, as content writes them; the order follows the enum.
constexpr std::array<EaseEntry, 31> kEases{{
    {Ease::Linear, "linear"},
    {Ease::QuadIn, "quadIn"}, {Ease::QuadOut, "quadOut"}, {Ease::QuadInOut, "quadInOut"},
    {Ease::CubicIn, "cubicIn"}, {Ease::CubicOut, "cubicOut"}, {Ease::CubicInOut, "cubicInOut"},
    {Ease::QuartIn, "quartIn"}, {Ease::QuartOut, "quartOut"}, {Ease::QuartInOut, "quartInOut"},
    {Ease::QuintIn, "quintIn"}, {Ease::QuintOut, "quintOut"}, {Ease::QuintInOut, "quintInOut"},
    {Ease::SineIn, "sineIn"}, {Ease::SineOut, "sineOut"}, {Ease::SineInOut, "sineInOut"},
    {Ease::ExpoIn, "expoIn"}, {Ease::ExpoOut, "expoOut"}, {Ease::ExpoInOut, "expoInOut"},
    {Ease::CircIn, "circIn"}, {Ease::CircOut, "circOut"}, {Ease::CircInOut, "circInOut"},
    {Ease::BackIn, "backIn"}, {Ease::BackOut, "backOut"}, {Ease::BackInOut, "backInOut"},
    {Ease::ElasticIn, "elasticIn"}, {Ease::ElasticOut, "elasticOut"}, {Ease::ElasticInOut, "elasticInOut"},
    {Ease::BounceIn, "bounceIn"}, {Ease::BounceOut, "bounceOut"}, {Ease::BounceInOut, "bounceInOut"},
}};

// Other spellings of a family, as other engines and tweeny itself write them.
struct FamilyAlias {
    std::string_view alias;
    std::string_view family;
};
// Matched after the direction has been cut off and the case lowered, so each alias is a bare
// lower-case family. The family it maps to must be the one used in kEases, or the lookup finds
// nothing.
constexpr std::array<FamilyAlias, 8> kFamilyAliases{{
    {"quadratic", "quad"}, {"quartic", "quart"}, {"quintic", "quint"}, {"sinusoidal", "sine"},
    {"sin", "sine"}, {"exponential", "expo"}, {"circular", "circ"}, {"circle", "circ"},
}};

// substr stops at the end of s, so a text shorter than p simply compares unequal.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view p) {
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than p, making substr throw.
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

}  // namespace

// Works in steps: "ease_out_back" becomes "easeoutback", then "outback", then direction "out" with
// family "back", and the lookup of "backout" gives BackOut. An unknown family or a missing
// direction gives nullopt, leaving the fallback to the caller.
std::optional<Ease> EaseFromName(std::string_view name) {
    // Lower case without separators, so "quadInOut", "InOutQuad", "easeInOutQuad",
    // "ease_out_back" and "QuadraticIn" all reach the same curve.
    std::string s;
    for (char ch : name) {
        if (ch == '_' || ch == '-' || ch == ' ' || ch == '.') continue;
        s += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (StartsWith(s, "ease")) s.erase(0, 4);
    if (s == "linear" || s == "none") return Ease::Linear;

    std::string_view rest = s;
    std::string_view dir;
    // "inout" has to be tried first: "inoutquad" also starts with "in" and "quadinout" also ends
    // with "out", and either shorter match would leave a family of "outquad" or "quadin".
    for (std::string_view d : {"inout", "out", "in"}) {
        if (StartsWith(rest, d)) {
            dir = d;
            rest.remove_prefix(d.size());
            break;
        }
        if (EndsWith(rest, d)) {
            dir = d;
            rest.remove_suffix(d.size());
            break;
        }
    }
    // "quad" alone has no direction and "inout" alone has no family; neither names a curve.
    if (dir.empty() || rest.empty()) return std::nullopt;
    std::string family(rest);
    for (const auto& a : kFamilyAliases)
        if (family == a.alias) family = a.family;
    // The direction goes last whichever side it came from, matching the order in kEases, whose
    // names are lowered below for the comparison.
    const std::string wanted = family + std::string(dir);
    for (const auto& e : kEases) {
        std::string lower;
        for (char ch : e.name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower == wanted) return e.ease;
    }
    return std::nullopt;
}

std::string_view EaseName(Ease e) {
    for (const auto& entry : kEases)
        if (entry.ease == e) return entry.name;
    // Reached only by a value outside the enum, such as one cast from a bad number.
    return "linear";
}

// Maps elapsed time to the fraction of the way covered: QuadIn at 0.5 gives 0.25. The back and
// elastic curves leave the range 0 to 1 on their way, so callers must not count on a bounded
// result. A NaN t fails the t > 0 test and gives 0.
float EaseValue(Ease e, float t) {
    // Pinned ends: tweeny's exponential curves stop a thousandth short of 0 and 1.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    using E = tweeny::easing;
    // There is no default case, so a compiler with switch warnings on can point out a curve added
    // to the enum but not here.
    switch (e) {
        case Ease::Linear: return E::linear.run(t, 0.0f, 1.0f);
        case Ease::QuadIn: return E::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::QuadOut: return E::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::QuadInOut: return E::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::CubicIn: return E::cubicIn.run(t, 0.0f, 1.0f);
        case Ease::CubicOut: return E::cubicOut.run(t, 0.0f, 1.0f);
        case Ease::CubicInOut: return E::cubicInOut.run(t, 0.0f, 1.0f);
        case Ease::QuartIn: return E::quarticIn.run(t, 0.0f, 1.0f);
        case Ease::QuartOut: return E::quarticOut.run(t, 0.0f, 1.0f);
        case Ease::QuartInOut: return E::quarticInOut.run(t, 0.0f, 1.0f);
        case Ease::QuintIn: return E::quinticIn.run(t, 0.0f, 1.0f);
        case Ease::QuintOut: return E::quinticOut.run(t, 0.0f, 1.0f);
        case Ease::QuintInOut: return E::quinticInOut.run(t, 0.0f, 1.0f);
        case Ease::SineIn: return E::sinusoidalIn.run(t, 0.0f, 1.0f);
        case Ease::SineOut: return E::sinusoidalOut.run(t, 0.0f, 1.0f);
        case Ease::SineInOut: return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
        case Ease::ExpoIn: return E::exponentialIn.run(t, 0.0f, 1.0f);
        case Ease::ExpoOut: return E::exponentialOut.run(t, 0.0f, 1.0f);
        case Ease::ExpoInOut: return E::exponentialInOut.run(t, 0.0f, 1.0f);
        case Ease::CircIn: return E::circularIn.run(t, 0.0f, 1.0f);
        case Ease::CircOut: return E::circularOut.run(t, 0.0f, 1.0f);
        case Ease::CircInOut: return E::circularInOut.run(t, 0.0f, 1.0f);
        case Ease::BackIn: return E::backIn.run(t, 0.0f, 1.0f);
        case Ease::BackOut: return E::backOut.run(t, 0.0f, 1.0f);
        case Ease::BackInOut: return E::backInOut.run(t, 0.0f, 1.0f);
        case Ease::ElasticIn: return E::elasticIn.run(t, 0.0f, 1.0f);
        case Ease::ElasticOut: return E::elasticOut.run(t, 0.0f, 1.0f);
        case Ease::ElasticInOut: return E::elasticInOut.run(t, 0.0f, 1.0f);
        case Ease::BounceIn: return E::bounceIn.run(t, 0.0f, 1.0f);
        case Ease::BounceOut: return E::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::BounceInOut: return E::bounceInOut.run(t, 0.0f, 1.0f);
    }
    // A value outside the enum moves linearly, in line with EaseName calling it "linear".
    return t;
}

namespace Tween {

int Move(Scene& scene, SceneObject& obj, Vec3 target, float seconds, Ease ease, std::function<void()> onComplete) {
    return scene.System<TweenSystem>().AddMove(obj, target, seconds, ease, std::move(onComplete));
}

// Takes no easing, so the entry keeps its default and the colour fades linearly.
int Color(Scene& scene, Image& image, eng::Color target, float seconds, std::function<void()> onComplete) {
    return scene.System<TweenSystem>().AddColor(image, target, seconds, std::move(onComplete));
}

// Only looks the system up: a scene without one has no tweens to cancel, and the call does
// nothing.
void Cancel(Scene& scene, int id) {
    if (auto* sys = scene.FindSystem<TweenSystem>()) sys->Cancel(id);
}

void CancelAll(Scene& scene, const SceneObject& obj) {
    if (auto* sys = scene.FindSystem<TweenSystem>()) sys->CancelAll(obj);
}

}  // namespace Tween

}  // namespace eng
