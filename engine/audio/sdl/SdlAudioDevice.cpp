#include "engine/audio/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

// About 12 ms at 44.1 kHz: short enough that a cut sounds with the touch, long enough not to
// starve on a busy machine.
constexpr Uint16 kBufferFrames = 512;

}  // namespace

SdlAudioDevice::~SdlAudioDevice() { Close(); }

bool SdlAudioDevice::Open(Mixer& mixer) {
    if (device_) return true;
    if (InitAndOpen(mixer)) return true;

    const char* current = SDL_GetCurrentAudioDriver();
    const char* hinted = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    const std::string failed = current ? current : hinted && *hinted ? hinted : "default";
    const std::string reason = SDL_GetError();

    // SDL keeps its first driver until the audio subsystem is fully shut down, so every
    // reference on it goes before we ask for another.
    ownsSubsystem_ = false;
    for (int i = 0; i < 64 && SDL_WasInit(SDL_INIT_AUDIO); ++i) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool ok = InitAndOpen(mixer);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);

    if (ok) {
        Log::Warning("sound: cannot open the " + failed + " audio driver (" + reason +
                     "); the game runs without sound");
    } else {
        Log::Warning("sound: cannot open the " + failed + " audio driver (" + reason +
                     ") nor the dummy driver (" + SDL_GetError() + "); the game runs without sound");
    }
    return ok;
}

bool SdlAudioDevice::InitAndOpen(Mixer& mixer) {
    if (!ownsSubsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        ownsSubsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = mixer.SampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the card wants, the mixer keeps its format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver ? driver : "unknown";
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::Close() {
    if (device_) {
        SDL_CloseAudioDevice(device_);  // waits for a callback in progress
        device_ = 0;
    }
    if (ownsSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
    }
    driver_ = "none";
}

void SdlAudioDevice::Callback(void* userdata, std::uint8_t* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(userdata);
    mixer->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace eng
