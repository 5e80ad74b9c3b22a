/*
 * Flips one flag and never touches the mixer it is given.
 */
#include "engine/audio/NullAudioDevice.h"

namespace eng {

bool NullAudioDevice::Open(Mixer&) {
    open_ = true;
    return true;
}

void NullAudioDevice::Close() { open_ = false; }

}  // namespace eng
