// The device of headless runs: opens nothing and pulls nothing. Tests call Mixer::Mix
// themselves when they want to hear what would have played.
#pragma once
#include "engine/audio/AudioDevice.h"

namespace eng {

class NullAudioDevice final : public AudioDevice {
public:
    bool Open(Mixer& mixer) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    std::string DriverName() const override { return "none"; }

private:
    bool open_ = false;
};

}  // namespace eng
