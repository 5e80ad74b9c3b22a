// The browser's sound output: a Web Audio stream at the mixer's rate whose processing
// callback pulls stereo frames from the Mixer on the page's one thread. Browsers allow sound
// only after the player touches the page, so the stream starts at the first touch, click or key.
#pragma once
#include <string>

#include "engine/audio/AudioDevice.h"

namespace eng {

class WebAudioDevice final : public AudioDevice {
public:
    WebAudioDevice() = default;
    WebAudioDevice(const WebAudioDevice&) = delete;
    WebAudioDevice& operator=(const WebAudioDevice&) = delete;
    ~WebAudioDevice() override;

    bool Open(Mixer& mixer) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    std::string DriverName() const override { return open_ ? "webaudio" : "none"; }

private:
    bool open_ = false;
};

}  // namespace eng
