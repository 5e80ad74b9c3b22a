/*
 * Callbacks registered with the html5 API turn browser events into InputEvents, which wait in a
 * queue until PollEvents hands them over. The constructor sizes the canvas, makes the WebGL2
 * context if one is wanted and only then registers the callbacks, each carrying the object's own
 * pointer. UpdateSize keeps both the CSS size and the drawing-buffer size, and Push converts
 * positions from one to the other. The mouse and the fingers share one set of pointer numbers, so
 * their handlers consult each other's state before claiming one.
 */
#include "platform/web/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/SystemText.h"

namespace plat {
namespace {

constexpr const char* kCanvas = "#canvas";
// The handlers in the header take these as a plain int, since the enum is known only in this file.
enum Phase { kDown, kMove, kUp };

// The pointer is the one the constructor registered, so the object must stay at its address until
// the destructor removes the callbacks.
WebPlatform* Self(void* user) { return static_cast<WebPlatform*>(user); }

EM_BOOL TouchCallback(int type, const EmscriptenTouchEvent* e, void* user) {
    std::vector<WebPlatform::Touch> changed;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that are resting unchanged; passing those on would repeat
        // their last event.
        if (t.isChanged) changed.push_back({t.identifier, double(t.targetX), double(t.targetY)});
    }
    // A cancelled touch counts as a release too, otherwise its finger would keep its pointer
    // number for good.
    const int phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? kDown
                      : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? kMove
                                                           : kUp;
    Self(user)->OnTouches(phase, changed);
    // Handled: the browser neither scrolls, zooms nor sends its copy as mouse events.
    return EM_TRUE;
}

EM_BOOL MouseCallback(int type, const EmscriptenMouseEvent* e, void* user) {
    // Only the main button presses and releases. A move passes whatever its button field says,
    // because that field does not tell which buttons are held.
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const int phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN   ? kDown
                      : type == EMSCRIPTEN_EVENT_MOUSEMOVE ? kMove
                                                           : kUp;
    Self(user)->OnMouse(phase, double(e->targetX), double(e->targetY));
    return EM_TRUE;
}

EM_BOOL KeyCallback(int type, const EmscriptenKeyboardEvent* e, void* user) {
    const std::string key = e->key;
    // Holding a key down gives one back event, not a stream, and unhandled keys keep their meaning
    // in the browser.
    if (e->repeat || (key != "Escape" && key != "Backspace" && key != "GoBack")) return EM_FALSE;
    Self(user)->OnBack();
    return EM_TRUE;
}

EM_BOOL VisibilityCallback(int type, const EmscriptenVisibilityChangeEvent* e, void* user) {
    Self(user)->OnVisible(!e->hidden);
    return EM_FALSE;
}

EM_BOOL ResizeCallback(int type, const EmscriptenUiEvent* e, void* user) {
    Self(user)->OnResize();
    return EM_FALSE;
}

EM_BOOL ContextLostCallback(int type, const void* reserved, void* user) {
    std::fprintf(stderr, "stackrise: the WebGL context was lost; reload the page\n");
    return EM_TRUE;
}

// The page's ?dpr= caps the ratio (a number from 0.5 to 4); anything else keeps the default.
double MaxRatioFromPage(double fallback) {
    // allocateUTF8 returns a heap copy that the caller must free; 0 stands for a missing
    // parameter.
    const std::intptr_t address = EM_ASM_INT({
        const v = new URLSearchParams(location.search).get("dpr");
        return v === null ? 0 : allocateUTF8(v);
    });
    char* text = reinterpret_cast<char*>(address);
    if (!text) return fallback;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // The whole text must be a number: "2x" stops before its end, an empty value leaves end at
    // text, and a NaN fails both comparisons.
    const bool ok = end && *end == '\0' && end != text && v >= 0.5 && v <= 4;
    std::free(text);
    return ok ? v : fallback;
}

}  // namespace

WebPlatform::WebPlatform(const PlatformConfig& config) : config_(config) {
    maxRatio_ = MaxRatioFromPage(kDefaultMaxPixelRatio);
    UpdateSize();
    if (config.needGl) {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 2;
        attrs.minorVersion = 0;
        // An opaque canvas keeps alpha left behind by drawing from blending the page into the
        // picture.
        attrs.alpha = EM_FALSE;
        // The renderer draws into a target of its own, with depth where a scene needs it.
        attrs.depth = EM_FALSE;
        attrs.stencil = EM_FALSE;
        attrs.antialias = EM_FALSE;
        attrs.premultipliedAlpha = EM_FALSE;
        attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_LOW_POWER;
        context_ = emscripten_webgl_create_context(kCanvas, &attrs);
        if (context_ <= 0) {
            context_ = 0;
            // Thrown before any callback is registered, so none is left holding a pointer to an
            // object that was never finished.
            throw std::runtime_error("cannot make a WebGL2 context: this browser or its settings have no WebGL2");
        }
        emscripten_webgl_make_context_current(context_);
        emscripten_set_webglcontextlost_callback(kCanvas, this, EM_FALSE,
                                                 reinterpret_cast<em_webgl_context_callback>(&ContextLostCallback));
    }
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &TouchCallback);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &TouchCallback);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &TouchCallback);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &TouchCallback);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &MouseCallback);
    emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, &MouseCallback);
    emscripten_set_mouseup_callback(kCanvas, this, EM_TRUE, &MouseCallback);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &KeyCallback);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, &VisibilityCallback);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &ResizeCallback);
    // The system's back gesture walks the page's history: one entry of our own turns it
    // into the game's back key (the page calls stackrise_back on popstate).
    EM_ASM({
        history.pushState({stackrise : 1}, "");
        addEventListener("popstate", () => {
            history.pushState({stackrise : 1}, "");
            Module._stackrise_back && Module._stackrise_back();
        });
    });
}

WebPlatform::~WebPlatform() {
    // Callbacks go first, so none can arrive for a dying object. This removes every listener set
    // through the html5 API, not just the ones registered here.
    emscripten_html5_remove_all_event_listeners();
    if (context_) emscripten_webgl_destroy_context(context_);
}

bool WebPlatform::UpdateSize() {
    double cw = 0, ch = 0;
    emscripten_get_element_css_size(kCanvas, &cw, &ch);
    // A canvas not laid out yet has no size; the configured one stands in, as Push divides by
    // these values.
    if (cw < 1 || ch < 1) {
        cw = config_.width;
        ch = config_.height;
    }
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), maxRatio_);
    // With the cap at 2, a 360 x 640 canvas on a screen of ratio 3 gets a 720 x 1280 buffer. The
    // lower bound of 1 keeps a tiny canvas drawable.
    const int w = std::max(1, int(std::lround(cw * ratio)));
    const int h = std::max(1, int(std::lround(ch * ratio)));
    // Stored even when the buffer size stays the same, because rounding can hide a small change in
    // CSS size that Push still has to scale by.
    cssW_ = cw;
    cssH_ = ch;
    // Setting a canvas's size clears it, even to the same value, and PollEvents comes through here
    // on every call.
    if (w == drawW_ && h == drawH_) return false;
    drawW_ = w;
    drawH_ = h;
    emscripten_set_canvas_element_size(kCanvas, w, h);
    return true;
}

void WebPlatform::OnResize() {
    // Both the resize callback and PollEvents call this; whichever sees the new size first queues
    // the one event.
    if (!UpdateSize()) return;
    InputEvent ev;
    ev.type = InputEvent::Type::Resized;
    ev.width = drawW_;
    ev.height = drawH_;
    pending_.push_back(ev);
}

void WebPlatform::Push(InputEvent::Type type, int pointer, double cssX, double cssY) {
    InputEvent ev;
    ev.type = type;
    ev.pointer = pointer;
    const double sx = drawW_ / cssW_, sy = drawH_ / cssH_;
    // Pixel centres, with y turned to count from the bottom edge.
    ev.x = float(std::clamp((cssX + 0.5) * sx, 0.0, double(drawW_)));
    // With a 720 x 1280 buffer over 360 x 640 CSS pixels, a touch at (10, 0) becomes x = 21 and y
    // = 1280 - 1 = 1279. Clamping keeps a drag that leaves the canvas on its edge.
    ev.y = float(drawH_ - std::clamp((cssY + 0.5) * sy, 0.0, double(drawH_)));
    pending_.push_back(ev);
}

int WebPlatform::FreePointer() const {
    // Pointer 0 is the mouse while its button is down; fingers take the lowest free number, so
    // the first finger down is the one the games follow.
    for (int p = mouseDown_ ? 1 : 0;; ++p) {
        // If fingers hold 0 and 1 and the first lifts, the next finger down gets 0 again while the
        // other keeps 1.
        const bool taken = std::any_of(fingers_.begin(), fingers_.end(), [p](const Finger& f) { return f.pointer == p; });
        if (!taken) return p;
    }
}

void WebPlatform::OnTouches(int phase, const std::vector<Touch>& changed) {
    for (const Touch& t : changed) {
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == t.id; });
        if (phase == kDown) {
            // A repeated start for a known finger is dropped, so one finger never holds two
            // pointer numbers.
            if (it != fingers_.end()) continue;
            const int p = FreePointer();
            fingers_.push_back({t.id, p});
            Push(InputEvent::Type::PointerDown, p, t.x, t.y);
        } else if (it != fingers_.end()) {
            // Copied before the erase below, which invalidates the iterator.
            const int p = it->pointer;
            if (phase == kUp) fingers_.erase(it);
            Push(phase == kUp ? InputEvent::Type::PointerUp : InputEvent::Type::PointerMove, p, t.x, t.y);
        }
    }
}

void WebPlatform::OnMouse(int phase, double x, double y) {
    if (phase == kDown) {
        const bool fingerHoldsZero =
            std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.pointer == 0; });
        // The mouse reports as pointer 0 and must not share it with a finger. A refused press
        // leaves mouseDown_ false, so its moves and release are ignored as well, just like plain
        // hovering.
        if (mouseDown_ || fingerHoldsZero) return;
        mouseDown_ = true;
        Push(InputEvent::Type::PointerDown, 0, x, y);
    } else if (mouseDown_) {
        if (phase == kUp) mouseDown_ = false;
        Push(phase == kUp ? InputEvent::Type::PointerUp : InputEvent::Type::PointerMove, 0, x, y);
    }
}

void WebPlatform::OnBack() {
    InputEvent ev;
    ev.type = InputEvent::Type::Back;
    pending_.push_back(ev);
}

void WebPlatform::OnVisible(bool visible) {
    // Repeated reports of the same state are dropped, so focus events strictly alternate,
    // beginning with a loss.
    if (visible == visible_) return;
    visible_ = visible;
    InputEvent ev;
    ev.type = visible ? InputEvent::Type::FocusGained : InputEvent::Type::FocusLost;
    pending_.push_back(ev);
}

void WebPlatform::PollEvents(std::vector<InputEvent>& out) {
    // Rotation resizes the canvas without a window resize event on some phones.
    OnResize();
    // Appended in order of arrival after whatever the caller already has in out.
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void* WebPlatform::GetGlProc(const char* name) const {
    // Looks up nothing without a context, so a platform made with needGl off returns null for
    // every name.
    return context_ ? emscripten_webgl_get_proc_address(name) : nullptr;
}

double WebPlatform::Now() const { return emscripten_get_now() / 1000.0; }

void WebPlatform::ToggleFullscreen() {
    // Browsers grant fullscreen only in answer to a user's action; a refusal comes as a rejected
    // promise, which the empty catch absorbs.
    EM_ASM({
        if (document.fullscreenElement) document.exitFullscreen();
        else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
    });
}

std::string WebPlatform::SystemLanguage() const {
    const std::intptr_t address = EM_ASM_INT({ return allocateUTF8(navigator.language || "en"); });
    char* text = reinterpret_cast<char*>(address);
    // LanguageCode cuts a tag such as "tr-TR" to "tr". Its result is a string of its own, so the
    // browser's copy can be freed right after.
    const std::string code = LanguageCode(text ? text : "en");
    std::free(text);
    return code;
}

bool WebPlatform::OpenUrl(const std::string& url) {
    // Refused addresses are logged and never reach the browser.
    if (!IsOpenableUrl(url)) {
        const std::string line = "cannot open url, not a web or store address: \"" + url + "\"";
        if (config_.log) config_.log(line);
        else std::fprintf(stderr, "%s\n", line.c_str());
        return false;
    }
    // A new tab without a handle back to the game's page.
    return EM_ASM_INT({ return window.open(UTF8ToString($0), "_blank", "noopener") !== undefined ? 1 : 0; },
                      url.c_str()) != 0;
}

}  // namespace plat
