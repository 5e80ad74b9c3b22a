#include "engine/audio/web/WebAudioDevice.h"

#include <emscripten.h>

#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

// The stream pulls from the mixer in the page's thread. Browsers let sound start only from a
// touch, a click or a key, and making the context costs the first frame tens of milliseconds,
// so it is made at the first of those.
EM_JS(int, stackrise_audio_open, (void* mixer, int rate, int frames), {
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return 0;
    const start = () => {
        const a = Module.stackriseAudio;
        if (!a || a.closed) return;
        if (a.ctx) {
            if (a.ctx.state !== "running") a.ctx.resume().catch(() => {});
            return;
        }
        try {
            a.ctx = new AC({sampleRate : rate});
        } catch (e) {
            console.warn("stackrise: no sound: " + e);
            a.closed = true;
            return;
        }
        a.node = a.ctx.createScriptProcessor(frames, 0, 2);
        a.node.onaudioprocess = (ev) => {
            const out = ev.outputBuffer;
            const n = out.length;
            const at = Module._stackrise_audio_pull(mixer, n) >> 2;
            const left = out.getChannelData(0);
            const right = out.getChannelData(1);
            for (let i = 0; i < n; ++i) {
                left[i] = HEAPF32[at + 2 * i];
                right[i] = HEAPF32[at + 2 * i + 1];
            }
        };
        a.node.connect(a.ctx.destination);
        a.ctx.resume().catch(() => {});
    };
    Module.stackriseAudio = {ctx : null, node : null, closed : false, start};
    for (const type of ["touchend", "mousedown", "keydown"]) addEventListener(type, start, {capture : true});
    return 1;
});

EM_JS(void, stackrise_audio_close, (), {
    const a = Module.stackriseAudio;
    if (!a) return;
    a.closed = true;
    for (const type of ["touchend", "mousedown", "keydown"]) removeEventListener(type, a.start, {capture : true});
    if (a.node) {
        a.node.disconnect();
        a.node.onaudioprocess = null;
    }
    if (a.ctx) a.ctx.close();
    Module.stackriseAudio = null;
});

namespace eng {
namespace {

// About 23 ms at 44.1 kHz: the script node's callback runs on the page's thread between
// frames, so it needs more slack than a native device.
constexpr int kBufferFrames = 1024;

std::vector<float> gInterleaved;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE float* stackrise_audio_pull(Mixer* mixer, int frames) {
    gInterleaved.resize(static_cast<std::size_t>(frames) * 2);
    mixer->Mix(gInterleaved.data(), frames);
    return gInterleaved.data();
}

WebAudioDevice::~WebAudioDevice() { Close(); }

bool WebAudioDevice::Open(Mixer& mixer) {
    if (open_) return true;
    open_ = stackrise_audio_open(&mixer, mixer.SampleRate(), kBufferFrames) != 0;
    if (!open_) Log::Warning("sound: this browser has no Web Audio; the game runs without sound");
    return open_;
}

void WebAudioDevice::Close() {
    if (!open_) return;
    stackrise_audio_close();
    open_ = false;
}

}  // namespace eng
