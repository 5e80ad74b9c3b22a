// stackrise in a browser page: the desktop host's set-up steps, then one game frame from each of
// the browser's animation frames at the game's rate. The page (index.html) reads the state
// dump, screen points and screenshots through the exported calls below.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Dump.h"
#include "app/FrameLoop.h"
#include "app/Host.h"
#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/ScreenPoint.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SqlitePrefsBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "platform/Platform.h"

// The page's settings as {"args": [...], "wrong": "names"}.
EM_JS(char*, stackrise_page_arguments, (), {
    const allowed = [ "scene", "seed", "frames", "verbose", "services-offline", "services-server" ];
    const args = [];
    const wrong = [];
    // forEach, not for-of with destructuring: this emscripten's JavaScript optimiser breaks that.
    new URLSearchParams(location.search).forEach(function(v, k) {
        if (k === "dpr" || k === "step") return;
        if (!allowed.includes(k)) wrong.push(k);
        else if (k === "verbose" || k === "services-offline") args.push("--" + k);
        else args.push("--" + k, v);
    });
    return allocateUTF8(JSON.stringify({args, wrong : wrong.join(", ")}));
});

namespace {

// Read back from the browser's IndexedDB by storage.js before the game starts.
constexpr const char* kDataDir = "/home/web_user/.local/share/stackrise";

struct WebRun {
    app::Options options;
    app::Session session;
    std::unique_ptr<app::FrameLoop> loop;
    double nextFrameMs = 0;
    bool firstFrameShown = false;
    std::string text;  // the last answer handed to the page
};
WebRun* gRun = nullptr;

void ShowError(const std::string& message) {
    if (!message.empty()) std::fprintf(stderr, "stackrise: %s\n", message.c_str());
    EM_ASM({ Module.stackriseFailed && Module.stackriseFailed(UTF8ToString($0)); }, message.c_str());
}

// The page's query (?scene=Numoria&seed=7) as the desktop's command line, so the same checks
// name a wrong value; only the options that make sense in a page are taken.
std::vector<std::string> PageArguments(std::string& unknown) {
    const std::intptr_t address = reinterpret_cast<std::intptr_t>(stackrise_page_arguments());
    char* text = reinterpret_cast<char*>(address);
    const nlohmann::json page = nlohmann::json::parse(text);
    std::free(text);
    std::vector<std::string> args{"stackrise"};
    for (const auto& a : page["args"]) args.push_back(a.get<std::string>());
    unknown = page["wrong"].get<std::string>();
    return args;
}

bool FixedStep() {
    return EM_ASM_INT({ return new URLSearchParams(location.search).get("step") === "fixed" ? 1 : 0; }) != 0;
}

void Frame() {
    WebRun& run = *gRun;
    // Browsers call back at the display's rate; the frame loop steps the game 1/30 s at a
    // time against the clock (none on most callbacks of a fast display). With a fixed step (the
    // tests) every callback is one step.
    const double now = emscripten_get_now();
    const long before = run.loop->framesRun();
    try {
        if (!run.loop->RunFrame()) {
            emscripten_cancel_main_loop();
            return;
        }
    } catch (const std::exception& e) {
        emscripten_cancel_main_loop();
        ShowError(e.what());
        return;
    }
    // What a game frame costs the page's thread, for the benchmarks.
    if (run.loop->framesRun() > before)
        EM_ASM({ Module.stackriseFrameWorkMs = (Module.stackriseFrameWorkMs || 0) + performance.now() - $0; }, now);
    if (!run.firstFrameShown && run.loop->framesRun() > 0) {
        run.firstFrameShown = true;
        EM_ASM({
            Module.stackriseFirstFrameMs = performance.now();
            console.log("first-frame ms=" + Module.stackriseFirstFrameMs.toFixed(1));
            Module.stackriseStarted && Module.stackriseStarted();
        });
    }
}

}  // namespace

extern "C" {

// Called by storage.js once the saved data folder has been read back from IndexedDB.
EMSCRIPTEN_KEEPALIVE void stackrise_start() {
    WebRun& run = *gRun;
    run.session.afterPrefsWrite = [] { EM_ASM({ Module.stackriseStorage.changed(); }); };
    EM_ASM({ Module.stackriseStartMs = performance.now(); });
    if (auto failure = app::StartSession(run.options, run.session)) {
        ShowError(failure->message);
        return;
    }
    EM_ASM({ Module.stackriseSessionMs = performance.now(); });
    run.loop = std::make_unique<app::FrameLoop>(*run.session.platform, *run.session.engine, &run.session.mixer, false);
    run.loop->waitWhilePaused = false;
    run.loop->lockstep = run.options.fixedStep;
    emscripten_set_main_loop(Frame, 0, 0);
}

// The observable state as JSON, as --dump writes it.
EMSCRIPTEN_KEEPALIVE const char* stackrise_dump() {
    if (!gRun || !gRun->session.engine) return "";
    gRun->text = app::DumpState(*gRun->session.engine);
    return gRun->text.c_str();
}

// Where a touch meant for the named object lands, in CSS pixels from the canvas's top-left
// corner ("x y"), or "" when there is no such object on screen.
EMSCRIPTEN_KEEPALIVE const char* stackrise_point(const char* name) {
    gRun->text.clear();
    eng::Scene* scene = gRun && gRun->session.engine ? gRun->session.engine->activeScene() : nullptr;
    eng::SceneObject* obj = scene ? scene->Find(name) : nullptr;
    const auto p = obj ? eng::ScreenPointOf(*obj) : std::nullopt;
    if (!p) return "";
    const plat::Platform& platform = *gRun->session.platform;
    const double ratio = EM_ASM_DOUBLE({ return Module.canvas.width / Module.canvas.getBoundingClientRect().width; });
    const double x = p->x / ratio, y = (platform.DrawableHeight() - p->y) / ratio;
    gRun->text = std::to_string(x) + " " + std::to_string(y);
    return gRun->text.c_str();
}

// Every control a touch can press right now, as JSON: [{"name", "x", "y", "w", "h"}] in CSS
// pixels from the canvas's top-left corner (what the touch-size check measures).
EMSCRIPTEN_KEEPALIVE const char* stackrise_controls() {
    gRun->text = "[]";
    eng::Scene* scene = gRun && gRun->session.engine ? gRun->session.engine->activeScene() : nullptr;
    if (!scene) return gRun->text.c_str();
    auto& ui = scene->System<eng::UiSystem>();
    ui.Layout(*scene);
    const double ratio = EM_ASM_DOUBLE({ return Module.canvas.width / Module.canvas.getBoundingClientRect().width; });
    const double height = gRun->session.platform->DrawableHeight();
    nlohmann::json out = nlohmann::json::array();
    const std::vector<eng::UiNode> nodes = ui.DrawOrder();  // hit tests below lay out again
    for (const eng::UiNode& n : nodes) {
        auto* b = n.object->GetComponent<eng::Button>();
        // A faded-out or disabled control is no target, only a picture.
        if (!n.takesInput || !b || !b->enabled || !b->interactable || n.alpha < 0.05f) continue;
        // Nor is one under a panel or dialog: a touch on it lands on what covers it.
        const eng::SceneObject* hit = ui.ControlUnder(*scene, n.rect.Center());
        while (hit && hit != n.object) hit = hit->parent();
        if (!hit) continue;
        out.push_back({{"name", n.object->name}, {"x", n.rect.x / ratio}, {"y", (height - n.rect.y - n.rect.h) / ratio},
                       {"w", n.rect.w / ratio}, {"h", n.rect.h / ratio}});
    }
    gRun->text = out.dump();
    return gRun->text.c_str();
}

// Draws the current frame and writes it as PNG to path in the page's memory file system.
EMSCRIPTEN_KEEPALIVE int stackrise_screenshot(const char* path) {
    if (!gRun || !gRun->session.renderer || !gRun->session.engine->activeScene()) return 0;
    eng::Renderer& renderer = *gRun->session.renderer;
    renderer.Render(*gRun->session.engine->activeScene());
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer.ReadPixels(rgba, w, h)) return 0;
    std::string error;
    return eng::WritePng(path, rgba, w, h, &error) ? 1 : 0;
}

// Stores a value as the games do (the same store, the same sync): for the console and the
// benchmarks that reload the page over writes.
EMSCRIPTEN_KEEPALIVE int stackrise_set_int(const char* key, int value) {
    if (!gRun || !gRun->session.prefs) return 0;
    gRun->session.prefs->SetInt(key, value);
    return 1;
}

// The system's back gesture (the page's history) and any other back key the page sees.
EMSCRIPTEN_KEEPALIVE void stackrise_back() {
    if (!gRun || !gRun->session.engine) return;
    plat::InputEvent e;
    e.type = plat::InputEvent::Type::Back;
    gRun->session.engine->QueueEvent(e);
}

}  // extern "C"

int main() {
    EM_ASM({ Module.stackriseMainMs = performance.now(); });
    gRun = new WebRun;  // lives as long as the page
    std::string unknown;
    std::vector<std::string> args = PageArguments(unknown);
    if (!unknown.empty()) {
        ShowError("unknown page setting: " + unknown + " (settings: scene, seed, frames, verbose, services-offline, services-server, dpr, step)");
        return 1;
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    if (auto code = app::ParseOptions(static_cast<int>(argv.size()), argv.data(), gRun->options)) {
        if (*code != 0) ShowError("");  // the options' own message, already printed
        return *code;
    }
    gRun->options.dataDir = kDataDir;
    gRun->options.fixedStep = FixedStep();
    // The preference file holds the player's progress: it is also copied where a reload right
    // after a move still finds it (storage.js).
    EM_ASM({ Module.stackriseStorage.open(UTF8ToString($0), [UTF8ToString($1)], () => Module._stackrise_start()); },
           kDataDir, eng::SqlitePrefsBackend::kFileName);
    return 0;
}
