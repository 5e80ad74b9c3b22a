// The SDL2 sound output: a 44.1 kHz stereo float stream whose callback pulls from the Mixer.
// With no usable sound card the default driver fails to open; we then fall back to SDL's
// "dummy" driver with one warning, so the game runs silent rather than not at all.
#pragma once
#include <cstdint>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace eng {

class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice() = default;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;
    ~SdlAudioDevice() override;

    bool Open(Mixer& mixer) override;
    void Close() override;
    bool IsOpen() const override { return device_ != 0; }
    std::string DriverName() const override { return driver_; }

private:
    bool InitAndOpen(Mixer& mixer);
    static void Callback(void* userdata, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 when closed
    bool ownsSubsystem_ = false;  // we hold one reference on SDL's audio subsystem
    std::string driver_ = "none";
};

}  // namespace eng
