// Named animation clips on an object, played forward or backward at a speed from a time.
// A clip is a set of key-framed tracks (local position, scale, a UI colour's alpha, ...).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

struct AnimKey {
    float time = 0;
    Vec3 value{0.0f};
};

enum class AnimTrack { LocalPosition, LocalScale, Alpha, AnchoredPosition, RectScale };

struct AnimCurve {
    AnimTrack track = AnimTrack::LocalScale;
    std::vector<AnimKey> keys;  // sorted by time; linear between keys
};

struct AnimClip {
    std::string name;
    float length = 1;
    std::vector<AnimCurve> curves;
};

class Animation : public Component {
public:
    std::vector<AnimClip> clips;
    std::string playAutomatically;  // clip played when the object is switched on, if set

    // speed < 0 plays backward; time is where to start (seconds into the clip); a negative
    // time means "from the far end" for the chosen direction.
    void Play(const std::string& clip, float speed = 1, float time = -1);
    void Stop();
    bool IsPlaying() const { return playing_; }
    bool IsPlaying(const std::string& clip) const { return playing_ && current_ == clip; }
    void Sample(const std::string& clip, float time);

    // Advanced by the animation system every frame.
    void Advance(float dt);
    void OnEnable() override;

private:
    std::string current_;
    float time_ = 0, speed_ = 1;
    bool playing_ = false;
};

}  // namespace eng
