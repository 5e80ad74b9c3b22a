// stackrise in a browser page: the desktop host's set-up steps, then one game frame from each of
// the browser's animation frames at the game's rate. The page (index.html) reads the state
// dump, screen points and screenshots through the exported calls below.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Dump.h"
#include "app/FrameLoop.h"
#include "app/Host.h"
#include "app/Options.h"
#include "app/Replays.h"
#include "engine/core/Engine.h"
#include "engine/core/LogText.h"
#include "engine/core/Replay.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/ScreenPoint.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SqlitePrefsBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/services/GameServices.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "platform/Platform.h"

// The page's settings as {"args": [...], "wrong": "names"}.
EM_JS(char*, stackrise_page_arguments, (), {
    const allowed = [ "scene", "seed", "frames", "verbose", "services-offline", "services-server" ];
    const args = [];
    const wrong = [];
    var replay = null;
    // forEach, not for-of with destructuring: this emscripten's JavaScript optimiser breaks that.
    new URLSearchParams(location.search).forEach(function(v, k) {
        if (k === "dpr" || k === "step") return;
        if (k === "replay") { replay = v; return; }
        if (!allowed.includes(k)) wrong.push(k);
        else if (k === "verbose" || k === "services-offline") args.push("--" + k);
        else args.push("--" + k, v);
    });
    return allocateUTF8(JSON.stringify({args, wrong : wrong.join(", "), replay}));
});

namespace {

// Read back from the browser's IndexedDB by storage.js before the game starts.
constexpr const char* kDataDir = "/home/web_user/.local/share/stackrise";
// The page's last game, beside the shelf's own files (whose names it never takes), so
// ?replay=last finds it whatever scene and mode it was.
constexpr const char* kLastReplay = "/home/web_user/.local/share/stackrise/replays/last.replay";
// Where a picked file's bytes are put to be read like any replay file.
constexpr const char* kPickedDir = "/picked";

struct WebRun {
    app::Options options;
    app::Session session;
    std::unique_ptr<app::FrameLoop> loop;
    double nextFrameMs = 0;
    bool firstFrameShown = false;
    std::string text;  // the last answer handed to the page
    // ?replay=pick or ?replay=last: the page only plays a replay, and stores nothing.
    std::string replayPage;
    std::unique_ptr<app::WatchedReplay> watched;  // set while a replay plays
    bool wantReplay = false;                      // the end screen's REPLAY was pressed
    bool keptThisFrame = false;
};
WebRun* gRun = nullptr;

void ShowError(const std::string& message) {
    if (!message.empty()) std::fprintf(stderr, "stackrise: %s\n", message.c_str());
    EM_ASM({ Module.stackriseFailed && Module.stackriseFailed(UTF8ToString($0)); }, message.c_str());
}

// The page's query (?scene=Numoria&seed=7) as the desktop's command line, so the same checks
// name a wrong value; only the options that make sense in a page are taken.
std::vector<std::string> PageArguments(std::string& unknown, std::string& replay) {
    const std::intptr_t address = reinterpret_cast<std::intptr_t>(stackrise_page_arguments());
    char* text = reinterpret_cast<char*>(address);
    const nlohmann::json page = nlohmann::json::parse(text);
    std::free(text);
    std::vector<std::string> args{"stackrise"};
    for (const auto& a : page["args"]) args.push_back(a.get<std::string>());
    unknown = page["wrong"].get<std::string>();
    if (page["replay"].is_string()) replay = page["replay"].get<std::string>();
    return args;
}

bool FixedStep() {
    return EM_ASM_INT({ return new URLSearchParams(location.search).get("step") === "fixed" ? 1 : 0; }) != 0;
}

// The engine whose scene is on screen: the replay's while one plays.
eng::Engine* ShownEngine() {
    if (!gRun) return nullptr;
    if (gRun->watched) return &gRun->watched->viewer().engine();
    return gRun->session.engine.get();
}

void FirstFrameShown() {
    if (gRun->firstFrameShown) return;
    gRun->firstFrameShown = true;
    EM_ASM({
        Module.stackriseFirstFrameMs = performance.now();
        console.log("first-frame ms=" + Module.stackriseFirstFrameMs.toFixed(1));
        Module.stackriseStarted && Module.stackriseStarted();
    });
}

bool Watch(const eng::Replay& replay) {
    std::string error;
    try {
        gRun->watched = app::WatchedReplay::Open(replay, gRun->session, {}, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!gRun->watched) {
        ShowError("replay: " + eng::OneLogLine(error));
        return false;
    }
    gRun->watched->viewer().lockstep = gRun->options.fixedStep;
    return true;
}

// One frame of a replay; when it is left, back to the game (or, on a replay page, to a game
// of the player's own).
void WatchFrame() {
    WebRun& run = *gRun;
    app::ReplayViewer::State state = app::ReplayViewer::State::Closed;
    bool failed = false;
    try {
        state = run.watched->viewer().Frame();
    } catch (const std::exception& e) {
        ShowError(std::string("replay: ") + e.what());
        failed = true;
    }
    FirstFrameShown();
    if (state == app::ReplayViewer::State::Watching) return;
    run.watched.reset();
    if (!run.replayPage.empty()) {
        emscripten_cancel_main_loop();
        // A replay that failed keeps its line on the page.
        if (failed) return;
        EM_ASM({ location.replace(location.pathname); });
        return;
    }
    run.loop->Resync();
}

void Frame() {
    WebRun& run = *gRun;
    if (run.watched) {
        WatchFrame();
        return;
    }
    // A replay page waiting for its file.
    if (!run.loop) return;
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
    if (run.loop->framesRun() > 0) FirstFrameShown();
    if (run.keptThisFrame) {
        // The state the game ended in, as `--replay FILE --headless --dump` ends in it (with
        // ?step=fixed a frame is the one step that kept it).
        run.keptThisFrame = false;
        const std::string dump = app::DumpState(*run.session.engine);
        EM_ASM({ Module.stackriseKeptDump = UTF8ToString($0); }, dump.c_str());
    }
    if (run.wantReplay) {
        run.wantReplay = false;
        if (run.session.replays && run.session.replays->last()) Watch(*run.session.replays->last());
    }
}

// A game just ended: the player can download it, and the page keeps it as its last one.
void Kept(const eng::Replay&, const std::filesystem::path& file, const std::string& bytes) {
    WebRun& run = *gRun;
    run.session.engine->replayPlace = "replay: offered as a download";
    run.keptThisFrame = true;
    std::string error;
    // A copy of the same bytes: the shelf drops its oldest files by number, never this one.
    if (!eng::SaveReplayBytes(kLastReplay, bytes, error)) {
        static bool warned = false;
        if (!warned) std::fprintf(stderr, "stackrise: the last replay is not kept in this browser: %s\n", error.c_str());
        warned = true;
    }
    const std::string name = file.empty() ? "stackrise.replay" : file.filename().string();
    EM_ASM({
        Module.stackriseReplayKept && Module.stackriseReplayKept(HEAPU8.slice($0, $0 + $1), UTF8ToString($2));
        Module.stackriseStorage.changed();
    }, bytes.data(), bytes.size(), name.c_str());
}

// A page that only plays a replay: the host's window, sound and drawing with a store in
// memory, so nothing the player stored is read or written; the replay brings its own.
std::optional<app::Failure> StartReplayPage(const app::Options& o, app::Session& s) {
    s.prefs = std::make_unique<eng::Prefs>(eng::Prefs::InMemory());
    s.services = eng::GameServices::InMemory(o.servicesOffline);
    for (auto step : {app::RegisterGames, app::OpenDevices, app::WireEngine})
        if (auto failure = step(o, s)) return failure;
    return std::nullopt;
}

// Plays the replay file at path (named in the refusal when it is not one this build plays).
void PlayFile(const std::string& path, const std::string& shown) {
    eng::ReplayRead read = eng::LoadReplayFile(path);
    if (!read.replay) {
        ShowError("replay: " + eng::OneLogLine(read.problem));
        return;
    }
    if (read.replay->build != app::ReplayBuildId())
        std::fprintf(stderr, "stackrise: replay %s was recorded by build %s, this is %s; it may play differently\n",
                     eng::QuoteLogText(shown).c_str(), eng::QuoteLogText(read.replay->build).c_str(),
                     eng::QuoteLogText(app::ReplayBuildId()).c_str());
    if (Watch(*read.replay)) EM_ASM({ Module.stackriseReplayPlaying && Module.stackriseReplayPlaying(); });
}

}  // namespace

extern "C" {

// Called by storage.js once the saved data folder has been read back from IndexedDB.
EMSCRIPTEN_KEEPALIVE void stackrise_start() {
    WebRun& run = *gRun;
    EM_ASM({ Module.stackriseStartMs = performance.now(); });
    if (!run.replayPage.empty()) {
        if (auto failure = StartReplayPage(run.options, run.session)) {
            ShowError(failure->message);
            return;
        }
        emscripten_set_main_loop(Frame, 0, 0);
        if (run.replayPage == "pick") {
            EM_ASM({ Module.stackrisePickReplay && Module.stackrisePickReplay(); });
        } else if (!std::filesystem::exists(kLastReplay)) {
            ShowError("replay: no game has ended in this browser yet, so there is no last one to play");
        } else {
            PlayFile(kLastReplay, "last");
        }
        return;
    }
    run.session.afterPrefsWrite = [] { EM_ASM({ Module.stackriseStorage.changed(); }); };
    if (auto failure = app::StartSession(run.options, run.session)) {
        ShowError(failure->message);
        return;
    }
    EM_ASM({ Module.stackriseSessionMs = performance.now(); });
    run.loop = std::make_unique<app::FrameLoop>(*run.session.platform, *run.session.engine, &run.session.mixer, false);
    run.loop->waitWhilePaused = false;
    run.loop->lockstep = run.options.fixedStep;
    run.session.replays->kept = Kept;
    run.session.engine->playLastReplay = [] { gRun->wantReplay = true; };
    // A still screen skips the page's frame callbacks until input or a due timer; a fixed step
    // and a frame count are the tests', which count every frame.
    run.loop->sleepWhenStill = !run.options.fixedStep && !run.options.frames && !run.options.autoplay;
    if (eng::Renderer* renderer = run.session.renderer.get())
        run.loop->frameDrawn = [renderer] { return renderer->lastFrameDrawn(); };
    emscripten_set_main_loop(Frame, 0, 0);
}

// The page put a picked file's bytes at path (under /picked, named as the player's file).
EMSCRIPTEN_KEEPALIVE void stackrise_play_file(const char* path) {
    if (!gRun || gRun->replayPage.empty() || gRun->watched) return;
    const std::string p = path;
    if (p.rfind(std::string(kPickedDir) + "/", 0) != 0) return;
    PlayFile(p, p.substr(std::strlen(kPickedDir) + 1));
}

// The observable state as JSON, as --dump writes it.
EMSCRIPTEN_KEEPALIVE const char* stackrise_dump() {
    eng::Engine* engine = ShownEngine();
    if (!engine) return "";
    gRun->text = app::DumpState(*engine);
    return gRun->text.c_str();
}

// Where a touch meant for the named object lands, in CSS pixels from the canvas's top-left
// corner ("x y"), or "" when there is no such object on screen.
EMSCRIPTEN_KEEPALIVE const char* stackrise_point(const char* name) {
    gRun->text.clear();
    eng::Engine* engine = ShownEngine();
    eng::Scene* scene = engine ? engine->activeScene() : nullptr;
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
    eng::Engine* engine = ShownEngine();
    eng::Scene* scene = engine ? engine->activeScene() : nullptr;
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
    eng::Engine* engine = ShownEngine();
    if (!gRun || !gRun->session.renderer || !engine || !engine->activeScene()) return 0;
    eng::Renderer& renderer = *gRun->session.renderer;
    renderer.Render(*engine->activeScene());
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
    if (gRun && gRun->watched) {
        gRun->watched->viewer().Leave();
        return;
    }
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
    std::vector<std::string> args = PageArguments(unknown, gRun->replayPage);
    if (!unknown.empty()) {
        ShowError("unknown page setting: " + unknown +
                  " (settings: scene, seed, frames, verbose, services-offline, services-server, dpr, step, replay)");
        return 1;
    }
    if (!gRun->replayPage.empty() && gRun->replayPage != "pick" && gRun->replayPage != "last") {
        ShowError("?replay=" + eng::OneLogLine(gRun->replayPage, 40) +
                  ": plays pick (a file you choose) or last (the last game in this browser)");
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
