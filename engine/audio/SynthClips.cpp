#include "engine/audio/SynthClips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace eng {
namespace {

constexpr int kRate = AudioClip::kDefaultSampleRate;
constexpr double kTwoPi = 6.283185307179586;

double NoteHz(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

// Linear attack, exponential fall towards a sustain level, linear release at the note's end.
struct Envelope {
    double attack = 0.003;   // seconds
    double decay = 10.0;     // per second
    double sustain = 0.0;    // fraction of the peak
    double release = 0.02;   // seconds

    double At(double t, double length) const {
        double level = t < attack ? t / attack
                                  : sustain + (1.0 - sustain) * std::exp(-(t - attack) * decay);
        const double left = length - t;
        if (left < release) level *= std::max(0.0, left / release);
        return level;
    }
};

struct Partial {
    double ratio;
    double amp;
};

// A clip being drawn: every voice adds into the same buffer, which is normalised at the end
// so each effect sits at a chosen loudness whatever its recipe sums to.
class Canvas {
public:
    explicit Canvas(double seconds) : samples_(static_cast<std::size_t>(seconds * kRate), 0.0) {}

    // Additive tone whose fundamental glides exponentially from f0 to f1.
    void Tone(double start, double length, double f0, double f1, double amp, const Envelope& env,
              std::initializer_list<Partial> partials) {
        double phase = 0.0;
        ForEachSample(start, length, [&](double t, double& out) {
            const double f = f0 * std::pow(f1 / f0, t / length);
            double s = 0.0;
            for (const Partial& p : partials) s += p.amp * std::sin(phase * p.ratio);
            out += amp * env.At(t, length) * s;
            phase += kTwoPi * f / kRate;
        });
    }

    // Two-operator FM: bright at the strike, mellowing as the modulation index fades.
    void Fm(double start, double length, double f, double ratio, double index, double indexDecay,
            double amp, const Envelope& env) {
        ForEachSample(start, length, [&](double t, double& out) {
            const double mod = index * std::exp(-t * indexDecay) * std::sin(kTwoPi * f * ratio * t);
            out += amp * env.At(t, length) * std::sin(kTwoPi * f * t + mod);
        });
    }

    // Noise through a band (two one-pole low-passes subtracted) whose top glides from c0 to c1.
    void Noise(double start, double length, double c0, double c1, double amp, const Envelope& env) {
        double high = 0.0, low = 0.0;
        ForEachSample(start, length, [&](double t, double& out) {
            const double cutoff = c0 * std::pow(c1 / c0, t / length);
            const double a = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
            const double b = 1.0 - std::exp(-kTwoPi * cutoff * 0.25 / kRate);
            const double x = NextNoise();
            high += a * (x - high);
            low += b * (x - low);
            out += amp * env.At(t, length) * (high - low);
        });
    }

    AudioClip Finish(std::string_view name, float peak) {
        // Short edge fades so no clip starts or stops on a jump, whatever the recipe did.
        const std::size_t fadeIn = std::min<std::size_t>(kRate / 500, samples_.size());
        const std::size_t fadeOut = std::min<std::size_t>(kRate / 200, samples_.size());
        for (std::size_t i = 0; i < fadeIn; ++i) samples_[i] *= static_cast<double>(i) / fadeIn;
        for (std::size_t i = 0; i < fadeOut; ++i)
            samples_[samples_.size() - 1 - i] *= static_cast<double>(i) / fadeOut;

        double loudest = 0.0;
        for (double s : samples_) loudest = std::max(loudest, std::fabs(s));
        const double scale = loudest > 0.0 ? peak / loudest : 0.0;
        std::vector<float> out(samples_.size());
        std::transform(samples_.begin(), samples_.end(), out.begin(),
                       [scale](double s) { return static_cast<float>(s * scale); });
        return AudioClip(std::string(name), std::move(out), kRate);
    }

private:
    template <typename F>
    void ForEachSample(double start, double length, F&& f) {
        const std::size_t first = static_cast<std::size_t>(start * kRate);
        const std::size_t count = static_cast<std::size_t>(length * kRate);
        for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i)
            f(static_cast<double>(i) / kRate, samples_[first + i]);
    }

    // A fixed seed: the same sounds on every run and every machine.
    double NextNoise() {
        noiseState_ ^= noiseState_ << 13;
        noiseState_ ^= noiseState_ >> 17;
        noiseState_ ^= noiseState_ << 5;
        return static_cast<double>(noiseState_) / 2147483648.0 - 1.0;
    }

    std::vector<double> samples_;
    std::uint32_t noiseState_ = 0x9E3779B9u;
};

// A struck bell-like note: FM body plus a quiet octave to sweeten it.
void Bell(Canvas& c, double start, double length, int note, double amp, double decay) {
    const double f = NoteHz(note);
    const Envelope env{0.002, decay, 0.0, 0.04};
    c.Fm(start, length, f, 2.0, 1.8, 9.0, amp, env);
    c.Tone(start, length, 2 * f, 2 * f, amp * 0.18, env, {{1, 1}});
}

AudioClip MakeTick() {
    Canvas c(0.06);
    c.Tone(0, 0.06, NoteHz(91), NoteHz(89), 1.0, {0.001, 70, 0, 0.015}, {{1, 1}, {2, 0.25}, {3, 0.08}});
    return c.Finish("tick", 0.4f);
}

AudioClip MakeMatch() {
    Canvas c(0.24);
    Bell(c, 0, 0.24, 84, 1.0, 16);
    return c.Finish("match", 0.5f);
}

AudioClip MakeWhip() {
    Canvas c(0.32);
    c.Noise(0, 0.32, 700, 7000, 1.0, {0.07, 9, 0, 0.06});
    c.Tone(0, 0.32, 260, 780, 0.12, {0.06, 10, 0, 0.06}, {{1, 1}});
    return c.Finish("whip", 0.5f);
}

AudioClip MakeClear() {
    Canvas c(0.55);
    const int notes[] = {84, 88, 91, 96};  // C major, rising
    for (int i = 0; i < 4; ++i) Bell(c, 0.045 * i, 0.55 - 0.045 * i, notes[i], 0.7, 9);
    return c.Finish("clear", 0.55f);
}

AudioClip MakeClick() {
    Canvas c(0.07);
    c.Tone(0, 0.07, NoteHz(96), NoteHz(93), 1.0, {0.0005, 75, 0, 0.015}, {{1, 1}, {1.5, 0.3}});
    c.Noise(0, 0.02, 9000, 3000, 0.6, {0.0005, 220, 0, 0.005});
    return c.Finish("click", 0.45f);
}

AudioClip MakeCoin() {
    Canvas c(0.45);
    const Envelope first{0.002, 6, 0.7, 0.01};
    c.Tone(0, 0.08, NoteHz(83), NoteHz(83), 1.0, first, {{1, 1}, {3, 0.25}, {5, 0.1}});
    c.Tone(0.075, 0.375, NoteHz(88), NoteHz(88), 1.0, {0.002, 7, 0, 0.05}, {{1, 1}, {3, 0.25}, {5, 0.1}});
    return c.Finish("coin", 0.45f);
}

AudioClip MakeStage() {
    Canvas c(1.1);
    const int notes[] = {72, 76, 79};  // C E G, then a held C with its chord beneath
    for (int i = 0; i < 3; ++i) Bell(c, 0.11 * i, 0.3, notes[i], 0.8, 8);
    Bell(c, 0.33, 0.77, 84, 0.9, 3.5);
    Bell(c, 0.33, 0.77, 76, 0.35, 3.5);
    Bell(c, 0.33, 0.77, 79, 0.35, 3.5);
    return c.Finish("stage", 0.6f);
}

AudioClip MakeLoss() {
    Canvas c(1.5);
    // Three falling steps and a long last note that sags a little: gentle, not harsh.
    const std::initializer_list<Partial> soft = {{1, 1}, {3, 0.11}, {5, 0.04}};
    const Envelope step{0.01, 3, 0.6, 0.05};
    c.Tone(0.00, 0.28, NoteHz(67), NoteHz(67), 1.0, step, soft);
    c.Tone(0.25, 0.28, NoteHz(66), NoteHz(66), 1.0, step, soft);
    c.Tone(0.50, 0.28, NoteHz(65), NoteHz(65), 1.0, step, soft);
    c.Tone(0.75, 0.75, NoteHz(64), NoteHz(64) * 0.97, 1.0, {0.01, 2.5, 0.3, 0.25}, soft);
    return c.Finish("loss", 0.5f);
}

AudioClip MakeShake() {
    Canvas c(0.3);
    c.Tone(0, 0.3, 120, 45, 1.0, {0.002, 13, 0, 0.05}, {{1, 1}, {2, 0.2}});
    c.Noise(0, 0.09, 1400, 250, 0.8, {0.001, 45, 0, 0.02});
    return c.Finish("shake", 0.7f);
}

AudioClip MakePop() {
    Canvas c(0.09);
    c.Tone(0, 0.09, 380, 1400, 1.0, {0.001, 38, 0, 0.015}, {{1, 1}, {2, 0.1}});
    return c.Finish("pop", 0.5f);
}

AudioClip MakeButton() {
    Canvas c(0.1);
    const Envelope env{0.001, 45, 0, 0.02};
    c.Tone(0, 0.1, NoteHz(81), NoteHz(80), 1.0, env, {{1, 1}, {2, 0.15}});
    c.Tone(0, 0.1, NoteHz(88), NoteHz(88), 0.3, env, {{1, 1}});
    return c.Finish("button", 0.4f);
}

constexpr std::array<std::string_view, 11> kNames = {
    "tick", "match", "whip", "clear", "click", "coin", "stage", "loss", "shake", "pop", "button"};

const std::array<AudioClip, kNames.size()>& Clips() {
    static const std::array<AudioClip, kNames.size()> clips = {
        MakeTick(), MakeMatch(), MakeWhip(),  MakeClear(), MakeClick(), MakeCoin(),
        MakeStage(), MakeLoss(), MakeShake(), MakePop(),   MakeButton()};
    return clips;
}

}  // namespace

const AudioClip* SynthClips::Get(std::string_view name) {
    const auto it = std::find(kNames.begin(), kNames.end(), name);
    return it == kNames.end() ? nullptr : &Clips()[static_cast<std::size_t>(it - kNames.begin())];
}

std::span<const std::string_view> SynthClips::Names() { return kNames; }

}  // namespace eng
