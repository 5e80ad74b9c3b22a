// The game's sound effects, synthesized in code the first time any is asked for: short,
// soft tones and noises built from sines, FM and filtered noise with envelopes, so the game
// ships no sound files. Scene builders look clips up by name and hand them to SoundSources.
#pragma once
#include <span>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace eng {

class SynthClips {
public:
    // The clip of that name, or nullptr for a name we do not make (the caller logs and stays
    // silent). Clips live until the program ends.
    static const AudioClip* Get(std::string_view name);
    // Every name Get knows, in a fixed order.
    static std::span<const std::string_view> Names();
};

}  // namespace eng
