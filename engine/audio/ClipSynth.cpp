/*
 * Draws sounds into a buffer of doubles and turns it into a clip. Tone, Fm and Noise each walk
 * their time span through ForEachSample and add to what is there, so voices may overlap. Noise
 * calls also share one random sequence, so their order affects the result. Finish comes last: it
 * fades the buffer in place and copies it out scaled to floats.
 */
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace eng::synth {
namespace {
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

// Twelve notes double the frequency: note 81 gives 440 * 2^(12/12) = 880 Hz.
double NoteHz(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

double Envelope::At(double t, double length) const {
    // An attack of 0 never reaches the division, as t starts at 0.
    double level = t < attack ? t / attack
                              : sustain + (1.0 - sustain) * std::exp(-(t - attack) * decay);
    const double left = length - t;
    // The release multiplies whatever level is left: with release 0.02 and 0.005 s to go, a
    // quarter of it remains.
    if (left < release) level *= std::max(0.0, left / release);
    return level;
}

Canvas::Canvas(double seconds) : samples_(static_cast<std::size_t>(seconds * kRate), 0.0) {}

template <typename F>
void Canvas::ForEachSample(double start, double length, F&& f) {
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    const std::size_t count = static_cast<std::size_t>(length * kRate);
    // The time passed to f counts from the voice's start, not the clip's; whatever runs past the
    // end of the canvas is dropped.
    for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i)
        f(static_cast<double>(i) / kRate, samples_[first + i]);
}

double Canvas::NextNoise() {
    // A xorshift step never turns a non-zero state into 0, so the sequence cannot stick; the
    // division maps it to between -1 and 1.
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 17;
    noiseState_ ^= noiseState_ << 5;
    return static_cast<double>(noiseState_) / 2147483648.0 - 1.0;
}

void Canvas::Tone(double start, double length, double f0, double f1, double amp, const Envelope& env,
                  std::initializer_list<Partial> partials) {
    double phase = 0.0;
    ForEachSample(start, length, [&](double t, double& out) {
        // Phase is summed sample by sample because the frequency moves; computing it as f * t
        // would bend the glide. The ratio needs f0 and f1 non-zero and of one sign.
        const double f = f0 * std::pow(f1 / f0, t / length);
        double s = 0.0;
        for (const Partial& p : partials) s += p.amp * std::sin(phase * p.ratio);
        out += amp * env.At(t, length) * s;
        phase += kTwoPi * f / kRate;
    });
}

void Canvas::Fm(double start, double length, double f, double ratio, double index, double indexDecay,
                double amp, const Envelope& env) {
    ForEachSample(start, length, [&](double t, double& out) {
        const double mod = index * std::exp(-t * indexDecay) * std::sin(kTwoPi * f * ratio * t);
        out += amp * env.At(t, length) * std::sin(kTwoPi * f * t + mod);
    });
}

void Canvas::Noise(double start, double length, double c0, double c1, double amp, const Envelope& env) {
    double high = 0.0, low = 0.0;
    ForEachSample(start, length, [&](double t, double& out) {
        const double cutoff = c0 * std::pow(c1 / c0, t / length);
        const double a = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
        // The second filter sits at a quarter of the cutoff, so the difference keeps roughly the
        // two octaves below it.
        const double b = 1.0 - std::exp(-kTwoPi * cutoff * 0.25 / kRate);
        const double x = NextNoise();
        high += a * (x - high);
        low += b * (x - low);
        out += amp * env.At(t, length) * (high - low);
    });
}

AudioClip Canvas::Finish(std::string_view name, float peak) {
    // Short edge fades so no clip starts or stops on a jump, whatever the recipe did.
    const std::size_t fadeIn = std::min<std::size_t>(kRate / 500, samples_.size());
    const std::size_t fadeOut = std::min<std::size_t>(kRate / 200, samples_.size());
    for (std::size_t i = 0; i < fadeIn; ++i) samples_[i] *= static_cast<double>(i) / fadeIn;
    for (std::size_t i = 0; i < fadeOut; ++i)
        samples_[samples_.size() - 1 - i] *= static_cast<double>(i) / fadeOut;

    double loudest = 0.0;
    for (double s : samples_) loudest = std::max(loudest, std::fabs(s));
    // A silent canvas gets scale 0 instead of a division by zero.
    const double scale = loudest > 0.0 ? peak / loudest : 0.0;
    std::vector<float> out(samples_.size());
    std::transform(samples_.begin(), samples_.end(), out.begin(),
                   [scale](double s) { return static_cast<float>(s * scale); });
    return AudioClip(std::string(name), std::move(out), kRate);
}

void Bell(Canvas& c, double start, double length, int note, double amp, double decay) {
    const double f = NoteHz(note);
    const Envelope env{0.002, decay, 0.0, 0.04};
    c.Fm(start, length, f, 2.0, 1.8, 9.0, amp, env);
    c.Tone(start, length, 2 * f, 2 * f, amp * 0.18, env, {{1, 1}});
}

}  // namespace eng::synth
