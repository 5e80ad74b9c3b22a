// A sound as the mixer plays it: mono float samples in [-1, 1] at a known rate, and a name
// for logs. Clips are immutable once made; the mixer reads them from the audio thread, so
// whoever owns a clip keeps it alive while it may still be playing.
#pragma once
#include <string>
#include <vector>

namespace eng {

class AudioClip {
public:
    static constexpr int kDefaultSampleRate = 44100;

    AudioClip() = default;
    AudioClip(std::string name, std::vector<float> samples, int sampleRate = kDefaultSampleRate);

    const std::string& Name() const { return name_; }
    const std::vector<float>& Samples() const { return samples_; }
    int SampleRate() const { return sampleRate_; }
    int Frames() const { return static_cast<int>(samples_.size()); }
    // Length in seconds at normal pitch.
    double Duration() const;
    // Largest absolute sample; 0 for an empty clip.
    float Peak() const;

private:
    std::string name_;
    std::vector<float> samples_;
    int sampleRate_ = kDefaultSampleRate;
};

}  // namespace eng
