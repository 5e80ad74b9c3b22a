/*
 * Resamples and sums up to kMaxVoices clips into stereo under one lock. Play claims a slot and
 * returns an id of slot and generation; later calls go through Find, which turns away ids whose
 * voice ended or was replaced. Mix cuts the device's buffer into chunks, and MixChunk advances the
 * voices, frees the finished ones and moves the gain towards the level SetFloat chose. The mutex
 * is not recursive, so the public methods take it, while Find and MixChunk rely on it being held.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace eng {
namespace {

constexpr std::string_view kSfxParameter = "sfxs";
// Voices are summed into a mono scratch buffer of this many frames on the stack.
constexpr int kChunkFrames = 256;
// A level change reaches its target over this many frames (about 6 ms) instead of stepping.
constexpr int kRampFrames = 256;
constexpr float kMinPitch = 1.0f / 16.0f;
constexpr float kMaxPitch = 16.0f;

float SafeVolume(float volume) {
    if (!(volume > 0.0f)) return 0.0f;  // also NaN
    return std::min(volume, 1.0f);
}

float SafePitch(float pitch) {
    if (std::isnan(pitch)) return 1.0f;
    // The lower bound keeps the step above 0, so every voice moves on and ends.
    return std::clamp(pitch, kMinPitch, kMaxPitch);
}

}  // namespace

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate) { assert(sampleRate_ > 0); }

double Mixer::StepFor(const AudioClip& clip, float pitch) const {
    // A 22050 Hz clip at pitch 2 on a 44100 Hz mixer steps 2 * 22050 / 44100 = 1 clip frame per
    // output frame.
    return static_cast<double>(SafePitch(pitch)) * clip.SampleRate() / sampleRate_;
}

Mixer::Voice* Mixer::Find(VoiceId id) {
    if (!id || id.slot >= voices_.size()) return nullptr;
    Voice& v = voices_[id.slot];
    // A freed slot keeps its old generation, so the clip must be checked too.
    return v.clip && v.generation == id.generation ? &v : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const {
    return const_cast<Mixer*>(this)->Find(id);
}

VoiceId Mixer::Play(const AudioClip& clip, float volume, float pitch) {
    if (clip.Frames() == 0) return {};
    std::lock_guard lock(mutex_);
    Voice* chosen = nullptr;
    for (Voice& v : voices_) {
        if (!v.clip) { chosen = &v; break; }
        // Until a free slot turns up, remembers the voice that started first, which is the one
        // replaced if none does.
        if (!chosen || v.startOrder < chosen->startOrder) chosen = &v;
    }
    Voice& v = *chosen;
    v.clip = &clip;
    v.position = 0.0;
    v.step = StepFor(clip, pitch);
    v.volume = SafeVolume(volume);
    v.startOrder = nextStartOrder_++;
    // The new generation makes ids of the slot's earlier sounds stale; on wrap-around 0 is skipped
    // because it means no voice.
    if (++v.generation == 0) v.generation = 1;
    return VoiceId{static_cast<std::uint32_t>(&v - voices_.data()), v.generation};
}

bool Mixer::SetVoice(VoiceId id, float volume, float pitch) {
    std::lock_guard lock(mutex_);
    Voice* v = Find(id);
    if (!v) return false;
    v->volume = SafeVolume(volume);
    v->step = StepFor(*v->clip, pitch);
    return true;
}

void Mixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->clip = nullptr;
}

void Mixer::StopAll() {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) v.clip = nullptr;
}

bool Mixer::IsPlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return Find(id) != nullptr;
}

int Mixer::ActiveVoices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [](const Voice& v) { return v.clip != nullptr; }));
}

float Mixer::DbToGain(float db) {
    if (!(db > kSilenceDb)) return 0.0f;  // also NaN
    return std::pow(10.0f, db / 20.0f);
}

bool Mixer::SetFloat(std::string_view name, float db) {
    if (name != kSfxParameter || std::isnan(db)) return false;
    std::lock_guard lock(mutex_);
    // Stored levels come from the preference file; keep a stray value from blowing up the mix.
    sfxDb_ = std::clamp(db, kSilenceDb, kMaxDb);
    targetGain_ = DbToGain(sfxDb_);
    const bool anyPlaying =
        std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip != nullptr; });
    // With nothing sounding there is no click to avoid, so the next sound starts at the new level.
    if (!anyPlaying) currentGain_ = targetGain_;
    return true;
}

bool Mixer::GetFloat(std::string_view name, float& db) const {
    if (name != kSfxParameter) return false;
    std::lock_guard lock(mutex_);
    db = sfxDb_;
    return true;
}

void Mixer::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool Mixer::Paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void Mixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    if (paused_) {
        // Returning before MixChunk leaves positions and the gain ramp where they were.
        std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
        return;
    }
    while (frames > 0) {
        const int n = std::min(frames, kChunkFrames);
        MixChunk(out, n);
        out += 2 * n;
        frames -= n;
    }
}

void Mixer::MixChunk(float* out, int frames) {
    float mono[kChunkFrames] = {};
    // Silenced voices still run their course, so switching sound back on never replays old ones.
    const bool silent = currentGain_ == 0.0f && targetGain_ == 0.0f;
    for (Voice& v : voices_) {
        if (!v.clip) continue;
        const float* samples = v.clip->Samples().data();
        const int count = v.clip->Frames();
        if (silent) {
            v.position += v.step * frames;
        } else {
            double pos = v.position;
            for (int i = 0; i < frames; ++i) {
                const int index = static_cast<int>(pos);
                if (index >= count) break;
                const float a = samples[index];
                // Past the last sample the interpolation heads for 0. At position 2.25 the result
                // is three quarters of sample 2 plus a quarter of sample 3.
                const float b = index + 1 < count ? samples[index + 1] : 0.0f;
                const float frac = static_cast<float>(pos - index);
                mono[i] += (a + (b - a) * frac) * v.volume;
                pos += v.step;
            }
            v.position = pos;
        }
        if (v.position >= count) v.clip = nullptr;
    }

    // Sized per chunk from the distance left: going from 1 to 0 over a full chunk, each frame
    // moves 1/256 and the last lands on 0.
    const float rampStep = std::max(std::fabs(targetGain_ - currentGain_), 1e-6f) / kRampFrames;
    for (int i = 0; i < frames; ++i) {
        if (currentGain_ < targetGain_) {
            currentGain_ = std::min(currentGain_ + rampStep, targetGain_);
        } else if (currentGain_ > targetGain_) {
            currentGain_ = std::max(currentGain_ - rampStep, targetGain_);
        }
        // Loud overlaps are clipped here, after the gain, so lowering the level can bring a sum
        // back in range.
        const float s = std::clamp(mono[i] * currentGain_, -1.0f, 1.0f);
        out[2 * i] = s;
        out[2 * i + 1] = s;
    }
}

}  // namespace eng
