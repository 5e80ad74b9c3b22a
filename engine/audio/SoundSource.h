// A sound a scene object can play: one clip, its volume and pitch, and the mixer it plays on,
// all set by the scene builder. The clip may be named instead, to be made on the first Play:
// a scene then starts without waiting for sounds it has not played yet. Play restarts the source's sound; volume and pitch changed
// while it plays take effect on the next frame. Without a mixer or a clip it stays silent.
#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"
#include <string>

namespace eng {

class Content;

class SoundSource : public Component {
public:
    SoundSource() = default;
    // Stops its sound; the mixer must outlive every source that plays on it.
    ~SoundSource() override;

    const AudioClip* clip = nullptr;  // (scene)
    const Content* clips = nullptr;   // (scene) where clipName is made when clip is unset
    std::string clipName;
    Mixer* mixer = nullptr;           // (scene)
    float volume = 1.0f;              // 0..1; larger values play at 1
    float pitch = 1.0f;               // speed factor; 2 is an octave up and half as long

    // Starts the clip from its beginning, cutting off this source's previous sound.
    void Play();
    // The clip it plays, made now if it was only named; null when there is none.
    const AudioClip* Clip();
    void Stop();
    bool IsPlaying() const;

    void Update() override;
    bool Resting() const override { return true; }  // it only hands changed levels to the mixer
    // A source switched off falls silent.
    void OnDisable() override;
    void OnDestroy() override;

private:
    VoiceId voice_{};
    float playingVolume_ = 1.0f;
    float playingPitch_ = 1.0f;
};

}  // namespace eng
