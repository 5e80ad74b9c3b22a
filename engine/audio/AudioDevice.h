// Where the mixed sound goes. The host opens one device at start-up and closes it before the
// mixer is destroyed; while open, the device pulls buffers from the mixer on its own thread.
// Sound is never required: a device that cannot play still leaves the game running.
#pragma once
#include <string>

namespace eng {

class Mixer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Called once by the host; false only when no output at all could be had.
    virtual bool Open(Mixer& mixer) = 0;
    // Stops pulling from the mixer; safe to call twice or without Open.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The backend actually in use, for logs ("pulseaudio", "dummy", "none", ...).
    virtual std::string DriverName() const = 0;
};

}  // namespace eng
