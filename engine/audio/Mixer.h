// The software mixer: a fixed table of voices summed into interleaved stereo float, with the
// sound-effects level exposed by name in decibels ("sfxs": 0 = on, -80 = off).
// The game thread calls Play/Stop/SetFloat; the audio device's thread calls Mix. A mutex
// guards the voice table, and nothing on either path allocates.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace eng {

// Names one started sound; stays valid (and harmless) after the voice ends or is reused.
struct VoiceId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 never names a voice
    explicit operator bool() const { return generation != 0; }
};

class Mixer {
public:
    static constexpr int kMaxVoices = 32;
    static constexpr int kSampleRate = 44100;
    static constexpr float kSilenceDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    explicit Mixer(int sampleRate = kSampleRate);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Starts clip once at volume (clamped to 0..1) and pitch (a speed factor, > 0). With every
    // voice busy the oldest one is cut off. The clip must outlive the voice.
    VoiceId Play(const AudioClip& clip, float volume = 1.0f, float pitch = 1.0f);
    // Changes a voice that is still playing; false when it has ended.
    bool SetVoice(VoiceId id, float volume, float pitch);
    void Stop(VoiceId id);
    void StopAll();
    bool IsPlaying(VoiceId id) const;
    int ActiveVoices() const;

    // Exposed parameters, set in dB; only "sfxs" exists. False for any other name or a NaN.
    bool SetFloat(std::string_view name, float db);
    bool GetFloat(std::string_view name, float& db) const;
    // 10^(db/20); exactly 0 at or below -80 dB.
    static float DbToGain(float db);

    // The desktop pauses on focus loss: the mix goes silent and voices hold their place.
    void SetPaused(bool paused);
    bool Paused() const;

    // Called by the audio device for every buffer: writes frames x 2 floats, clamped to [-1, 1].
    void Mix(float* out, int frames);

    int SampleRate() const { return sampleRate_; }

private:
    struct Voice {
        const AudioClip* clip = nullptr;  // null when free
        double position = 0.0;            // in clip frames; fractional for resampling
        double step = 1.0;                // clip frames per output frame
        float volume = 1.0f;
        std::uint32_t generation = 0;
        std::uint64_t startOrder = 0;
    };

    double StepFor(const AudioClip& clip, float pitch) const;
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void MixChunk(float* out, int frames);

    const int sampleRate_;
    mutable std::mutex mutex_;
    std::array<Voice, kMaxVoices> voices_{};
    std::uint64_t nextStartOrder_ = 1;
    float sfxDb_ = 0.0f;
    float targetGain_ = 1.0f;
    float currentGain_ = 1.0f;  // follows targetGain_ over a few ms so the switch does not click
    bool paused_ = false;
};

}  // namespace eng
