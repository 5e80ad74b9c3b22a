/*
 * Takes over the sample buffer by moving it in, and works out length and peak from it on each
 * call.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace eng {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate) {
    // Duration divides by the rate: 22050 samples at 44100 give 0.5 s.
    assert(sampleRate_ > 0);
}

double AudioClip::Duration() const {
    return static_cast<double>(samples_.size()) / static_cast<double>(sampleRate_);
}

float AudioClip::Peak() const {
    float peak = 0.0f;
    for (float s : samples_) peak = std::max(peak, std::fabs(s));
    return peak;
}

}  // namespace eng
