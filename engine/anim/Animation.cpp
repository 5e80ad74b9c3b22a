/*
 * Plays key-framed clips by writing sampled values straight into an object's transform and UI
 * components. Play finds a clip by name, sets the clock and samples the first pose; Advance then
 * moves the clock by speed times frame time, samples again and stops at either end. Sample does
 * the writing for both and reads none of the playback state, so it can also pose an object that is
 * not playing.
 */
#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace eng {

namespace {

const AnimClip* FindClip(const std::vector<AnimClip>& clips, const std::string& name) {
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// Holds the first key's value before it and the last key's after it.
Vec3 Evaluate(const AnimCurve& curve, float t) {
    // Needs at least one key, which Sample checks. Past the two early returns t lies strictly
    // between the first and last key, so hi is a real key and hi - 1 exists.
    const auto& keys = curve.keys;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float time, const AnimKey& k) { return time < k.time; });
    auto lo = hi - 1;
    const float span = hi->time - lo->time;
    // With keys at 1 s and 3 s holding 10 and 20, t = 1.5 gives f = 0.25 and a value of 12.5.
    const float f = span > 0 ? (t - lo->time) / span : 1.0f;
    return lo->value + (hi->value - lo->value) * f;
}

void Apply(SceneObject& obj, AnimTrack track, const Vec3& v) {
    switch (track) {
        case AnimTrack::LocalPosition: obj.transform.localPosition = v; break;
        case AnimTrack::LocalScale: obj.transform.localScale = v; break;
        case AnimTrack::AnchoredPosition:
            if (auto* rt = obj.GetComponent<RectTransform>()) rt->anchoredPosition = Vec2(v);
            break;
        case AnimTrack::RectScale:
            if (auto* rt = obj.GetComponent<RectTransform>()) rt->scale = Vec2(v);
            break;
        case AnimTrack::Alpha:
            // Whichever of these the object carries; a caption may have both a text and a panel.
            if (auto* t = obj.GetComponent<Text>()) t->color.a = v.x;
            if (auto* i = obj.GetComponent<Image>()) i->color.a = v.x;
            if (auto* p = obj.GetComponent<FadePanel>()) p->alpha = v.x;
            break;
    }
}

float LengthOf(const AnimClip& clip) { return std::max(0.0f, clip.length); }

}  // namespace

void Animation::Play(const std::string& clip, float speed, float time) {
    const AnimClip* c = FindClip(clips, clip);
    if (!c) {
        Log::Warning("Animation '" + clip + "' couldn't be played on '" + gameObject().name +
                     "': the object has no clip of that name");
        return;
    }
    const float length = LengthOf(*c);
    current_ = clip;
    speed_ = speed;
    // For a 2 s clip a negative time starts at 0 forward or at 2 backward, and a time of 5 is cut
    // to 2.
    time_ = time < 0 ? (speed < 0 ? length : 0.0f) : std::min(time, length);
    playing_ = true;
    // The first pose shows at once, so a shape that grows in never flashes at full size.
    Sample(clip, time_);
}

void Animation::Stop() { playing_ = false; }

void Animation::Sample(const std::string& clip, float time) {
    const AnimClip* c = FindClip(clips, clip);
    if (!c) return;
    SceneObject& obj = gameObject();
    for (const auto& curve : c->curves)
        if (!curve.keys.empty()) Apply(obj, curve.track, Evaluate(curve, time));
}

void Animation::Advance(float dt) {
    if (!playing_) return;
    const AnimClip* c = FindClip(clips, current_);
    if (!c) {
        playing_ = false;
        return;
    }
    const float length = LengthOf(*c);
    time_ += speed_ * dt;
    bool done = false;
    // Overshoot is pulled back before sampling so the final pose is exactly the clip's end: at
    // 0.95 of a 1 s clip, a step of 0.1 lands on 1, not 1.05. A speed of 0 meets neither test and
    // keeps playing.
    if (speed_ > 0 && time_ >= length) {
        time_ = length;
        done = true;
    } else if (speed_ < 0 && time_ <= 0) {
        time_ = 0;
        done = true;
    }
    Sample(current_, time_);
    if (done) playing_ = false;
}

void Animation::OnEnable() {
    if (!playAutomatically.empty()) Play(playAutomatically);
}

}  // namespace eng
