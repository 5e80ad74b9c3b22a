// The toolkit games make their sound effects with: short, soft tones and noises built from
// sines, FM and filtered noise under envelopes, drawn into a clip canvas and normalised, so no
// sound files ship. A game registers a function per clip (eng::Content) that uses these.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng::synth {

inline constexpr int kRate = AudioClip::kDefaultSampleRate;

// The frequency of a MIDI note number (69 is A4, 440 Hz).
double NoteHz(int midiNote);

// Linear attack, exponential fall towards a sustain level, linear release at the note's end.
struct Envelope {
    double attack = 0.003;   // seconds
    double decay = 10.0;     // per second
    double sustain = 0.0;    // fraction of the peak
    double release = 0.02;   // seconds

    double At(double t, double length) const;
};

struct Partial {
    double ratio;
    double amp;
};

// A clip being drawn: every voice adds into the same buffer, which is normalised at the end
// so each effect sits at a chosen loudness whatever its recipe sums to. Times in seconds.
class Canvas {
public:
    explicit Canvas(double seconds);

    // Additive tone whose fundamental glides exponentially from f0 to f1.
    void Tone(double start, double length, double f0, double f1, double amp, const Envelope& env,
              std::initializer_list<Partial> partials);
    // Two-operator FM: bright at the strike, mellowing as the modulation index fades.
    void Fm(double start, double length, double f, double ratio, double index, double indexDecay,
            double amp, const Envelope& env);
    // Noise through a band (two one-pole low-passes subtracted) whose top glides from c0 to c1.
    void Noise(double start, double length, double c0, double c1, double amp, const Envelope& env);

    // The clip, with short edge fades and its loudest sample at peak.
    AudioClip Finish(std::string_view name, float peak);

private:
    template <typename F>
    void ForEachSample(double start, double length, F&& f);
    double NextNoise();

    std::vector<double> samples_;
    std::uint32_t noiseState_ = 0x9E3779B9u;  // a fixed seed: the same sounds everywhere
};

// A struck bell-like note: FM body plus a quiet octave to sweeten it.
void Bell(Canvas& c, double start, double length, int note, double amp, double decay);

}  // namespace eng::synth
