#include "app/Host.h"

#include <chrono>
#include <future>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

#include "app/Dump.h"
#include "app/FrameLoop.h"
#include "app/Games.h"
#include "app/ProcessStatus.h"
#include "app/Replays.h"
#include "app/ScriptRunner.h"
#include "engine/audio/NullAudioDevice.h"
#if defined(__EMSCRIPTEN__)
#include "engine/audio/web/WebAudioDevice.h"
#else
#include "engine/audio/sdl/SdlAudioDevice.h"
#endif
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/ReplayRecorder.h"
#include "engine/input/Input.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/BakeCache.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/services/GameServices.h"
#include "engine/services/HttpTransport.h"
#include "platform/Platform.h"

namespace app {
namespace {

constexpr long kDefaultHeadlessFrames = 60;

// Taken while the program is being loaded, before main(): the start of the start-up time.
const auto kProcessStart = std::chrono::steady_clock::now();

// A kept file as the end screens show it: the home folder as "~".
std::string ShownPlace(const std::filesystem::path& file) {
    if (file.empty()) return {};
    std::string shown = file.string();
    const char* home = std::getenv("HOME");
    if (home && *home && shown.rfind(std::string(home) + "/", 0) == 0) shown = "~" + shown.substr(std::strlen(home));
    return "replay: " + eng::OneLogLine(shown, 90);
}

int Fail(const Failure& f) {
    // Reasons carry paths and values from outside: one line whatever they hold.
    std::cerr << "stackrise: " << eng::OneLogLine(f.message) << "\n";
    return f.code;
}

bool WantsDrawing(const Options& o) { return !o.headless || !o.screenshot.empty(); }

// Starts the warm-up of the letters at once (they need no game); the destructor waits for it.
// A failure is left for the first real use to report. What the games registered, their
// pictures and clips, starts once they are registered (OpenDevices).
class Warmup {
public:
    explicit Warmup(bool drawing) {
        auto quietly = [](auto make) {
            return [make] {
                try {
                    make();
                } catch (...) {
                }
            };
        };
        if (!drawing) return;
#if defined(__EMSCRIPTEN__)
        // No threads in the browser: the letters are made at their first use.
        return;
#endif
        jobs_.emplace_back(quietly([] { eng::Font::Default(); }));
        jobs_.emplace_back(quietly([] { eng::Font::Bold(); }));
    }
    ~Warmup() {
        for (std::thread& t : jobs_) t.join();
    }
    Warmup(const Warmup&) = delete;
    Warmup& operator=(const Warmup&) = delete;

private:
    std::vector<std::thread> jobs_;
};

// The running scene's registered player, as the options ask for it.
std::unique_ptr<eng::Player> MakePlayer(const Options& o, eng::Engine& engine, std::optional<Failure>& failure) {
    const auto entry = engine.PlayerFor(o.scene);
    if (!entry) {
        failure = Failure{"scene " + o.scene + " has no autoplayer", 2};
        return nullptr;
    }
    const auto& modes = entry->modes;
    if (!o.autoplayMode.empty() && std::find(modes.begin(), modes.end(), o.autoplayMode) == modes.end()) {
        std::string known;
        for (const std::string& m : modes) known += (known.empty() ? "" : ", ") + m;
        failure = Failure{"--autoplay-mode: scene " + o.scene + "'s autoplayer has no mode " +
                              eng::QuoteLogText(o.autoplayMode) + " (modes: " + known + ")",
                          2};
        return nullptr;
    }
    eng::PlayerOptions po;
    po.mode = o.autoplayMode;
    po.seed = engine.config().seed;
    // In a window a person watches: a moment between moves.
    if (!o.headless) po.thinkFrames = 10;
    return entry->make(engine, po);
}

// Once the first frame is shown: gives back what the start baked on other cores, begins making
// the clips not played yet and, when asked, prints the start-up time and memory (what the
// start-up benchmark reads).
void FirstFrameShown(eng::Content& content, std::chrono::steady_clock::time_point shown, bool report) {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    // A run that stops at its first frame plays nothing.
    if (!report) {
        content.MakeClipsInBackground();
        return;
    }
    const double ms = std::chrono::duration<double, std::milli>(shown - kProcessStart).count();
    const MemoryStatus m = ReadMemoryStatus();
    std::printf("first-frame ms=%.1f peak_resident_kb=%ld resident_kb=%ld private_kb=%ld\n", ms, m.peakResidentKb,
                m.residentKb, m.privateKb);
    std::fflush(stdout);
}

// 5. The frames: a script, the autoplayer or a person plays until the run ends.
int RunFrames(const Options& o, Session& s, std::optional<Script> script) {
    eng::Engine& engine = *s.engine;
    FrameLoop loop(*s.platform, engine, &s.mixer, !o.headless);
    // Players and scripts act between steps, one step a frame; a person plays on the clock.
    loop.lockstep = o.headless || o.autoplay || script.has_value() || o.holdAtFrame.has_value();
    if (s.renderer && !o.headless) loop.frameDrawn = [&] { return s.renderer->lastFrameDrawn(); };
    loop.SetFrameLimit(o.frames ? *o.frames : (o.headless && !script && !o.autoplay ? kDefaultHeadlessFrames : -1));

    std::unique_ptr<eng::Player> player;
    std::optional<long> gameLimit = o.games;
    int faults = 0;
    if (o.autoplay) {
        std::optional<Failure> failure;
        player = MakePlayer(o, engine, failure);
        if (!player) return Fail(*failure);
        player->onGameEnd = [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
        player->onFault = [&faults](const std::string& what) {
            ++faults;
            std::fprintf(stderr, "stackrise: autoplay fault: %s\n", what.c_str());
        };
        // Headless, with nothing else to stop it, one game is the run.
        if (!gameLimit && !o.frames && o.headless) gameLimit = 1;
    }
    // A person at a window: a still screen waits for them. Players and scripts act by frame.
    loop.sleepWhenStill = !o.headless && !player && !script && !o.holdAtFrame;

    // The end screens' REPLAY control: the last game played back in this window, then back here.
    bool wantReplay = false;
    if (!o.headless && s.replays) engine.playLastReplay = [&wantReplay] { wantReplay = true; };
    const std::filesystem::path assets = o.assets.empty() ? DefaultAssetDir() : std::filesystem::path(o.assets);
    bool gameEnded = false;
    if (o.stopAtGameEnd && s.replays) {
        s.replays->kept = [&gameEnded, kept = s.replays->kept](const eng::Replay& r, const std::filesystem::path& f,
                                                               const std::string& bytes) {
            if (kept) kept(r, f, bytes);
            gameEnded = true;
        };
        loop.stopAfterStep = [&gameEnded] { return gameEnded; };
    }

    bool firstFrameReported = false;
    std::optional<std::chrono::steady_clock::time_point> firstPresent;
    loop.presented = [&firstPresent] {
        if (!firstPresent) firstPresent = std::chrono::steady_clock::now();
    };
    auto frame = [&] {
        if (player) {
            if (gameLimit && player->gamesPlayed() >= *gameLimit) return false;
            player->BeforeFrame();
        }
        if (!loop.RunFrame()) return false;
        if (wantReplay) {
            wantReplay = false;
            if (s.replays->last() && !WatchInWindow(*s.replays->last(), s, assets)) return false;
            loop.Resync();
        }
        // About once a second: what a full disk refused is stored as soon as there is room.
        if (s.prefs && s.prefs->HasUnsaved() && loop.framesRun() % 30 == 0) s.prefs->RetryUnsaved();
        if (o.holdAtFrame && loop.framesRun() == *o.holdAtFrame) {
            // Nothing more is run or written: the store stays as this frame left it.
            std::printf("held at frame %ld\n", loop.framesRun());
            std::fflush(stdout);
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        if (!firstFrameReported) {
            firstFrameReported = true;
            // Shown when presented (the loop then waits out the frame); headless, when made.
            FirstFrameShown(engine.content(), firstPresent.value_or(std::chrono::steady_clock::now()),
                            o.exitAfterFirstFrame);
            if (o.exitAfterFirstFrame) return false;
        }
        return true;
    };

    try {
        if (script) {
            ScriptRunner runner(engine, std::move(*script), frame);
            std::string error;
            bool stopped = false;
            if (!runner.Run(error, stopped)) return Fail({error, 3});
        } else {
            while (frame()) {
            }
        }
    } catch (const std::exception& e) {
        return Fail({e.what(), 1});
    }

    // The screenshot draws a frame of its own, which may be the first to need the pictures.
    try {
        if (auto failure = WriteOutputs(o, s)) return Fail(*failure);
    } catch (const std::exception& e) {
        return Fail({e.what(), 1});
    }
    s.audio->Close();
    if (player) {
        std::printf("autoplay games=%d faults=%d frames=%ld\n", player->gamesPlayed(), faults, loop.framesRun());
        if (faults > 0) return 4;
    }
    return 0;
}

}  // namespace

std::optional<Failure> WriteOutputs(const Options& o, Session& s) {
    if (!o.dump.empty()) {
        std::string error;
        if (!WriteDump(*s.engine, o.dump, error)) return Failure{error, 1};
    }
    if (o.screenshot.empty()) return std::nullopt;
    eng::Scene* scene = s.engine->activeScene();
    if (!s.renderer || !scene) return Failure{"no picture to write to " + eng::LogPath(o.screenshot), 1};
    s.renderer->Render(*scene);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    if (!s.renderer->ReadPixels(rgba, w, h))
        return Failure{eng::LogPath(o.screenshot) + ": the frame could not be read back", 1};
    // WritePng's message names the file and the reason already.
    if (!eng::WritePng(o.screenshot, rgba, w, h, &error)) return Failure{error, 1};
    return std::nullopt;
}

Session::Session() = default;
Session::~Session() = default;

std::optional<Failure> OpenStore(const Options& o, Session& s) {
    if (o.autoplay && o.dataDir.empty()) {
        // The autoplayer's games must not overwrite a person's progress: unless told where to
        // keep its own, it keeps none.
        s.prefs = std::make_unique<eng::Prefs>(eng::Prefs::InMemory());
    } else {
        try {
            s.dataDir = o.dataDir.empty() ? eng::DefaultDataDir() : std::filesystem::path(o.dataDir);
            s.prefs = std::make_unique<eng::Prefs>(eng::Prefs::OpenFile(s.dataDir, GameKeyRanges()));
            s.prefs->afterWrite = s.afterPrefsWrite;
        } catch (const std::exception& e) {
            return Failure{e.what(), 1};
        }
    }
    // The outside services' stand-ins keep their records beside the preferences, opened after them.
    s.services = s.dataDir.empty() ? eng::GameServices::InMemory(o.servicesOffline)
                                   : eng::GameServices::Open(s.dataDir, o.servicesOffline);
    if (!o.servicesServer.empty() && !o.servicesOffline) s.services->Connect(o.servicesServer, eng::MakeHttpTransport());
    return std::nullopt;
}

std::optional<Failure> RegisterGames(const Options& o, Session& s) {
    eng::EngineConfig config;
    // 1/30 s a step on every front end: a window's game replays headless.
    config.fixedStep = true;
    config.seed = o.seed ? *o.seed : (o.headless ? 1 : std::random_device{}());
    s.engine = std::make_unique<eng::Engine>(config);
    try {
        RegisterAllGames(*s.engine, o.assets.empty() ? DefaultAssetDir() : std::filesystem::path(o.assets));
    } catch (const std::exception& e) {
        return Failure{e.what(), 1};
    }
    if (!s.engine->HasScene(o.scene)) {
        std::string names;
        for (auto& n : s.engine->SceneNames()) names += (names.empty() ? "" : ", ") + n;
        return Failure{"--scene: no scene named " + eng::QuoteLogText(o.scene) + " (scenes: " + names + ")", 2};
    }
    return std::nullopt;
}

std::optional<Failure> OpenDevices(const Options& o, Session& s) {
    // The games' pictures bake on other cores while the window, the GL context and the sound
    // device open; the first frame waits for what is not done yet. Clips wait for the first
    // frame (a sound is made when first played), so on one core they do not delay it.
    std::future<eng::SpriteAtlas> atlas;
    if (WantsDrawing(o)) atlas = eng::BakeAtlasInBackground(s.engine->content(), eng::bake::DefaultCacheDir());
    try {
        plat::PlatformConfig pc;
        pc.headless = o.headless;
        pc.needGl = WantsDrawing(o);
        pc.width = o.width;
        pc.height = o.height;
        // SDL and the GL driver word these lines: kept to one line each.
        pc.log = [](const std::string& line) { eng::Log::Warning(eng::OneLogLine(line)); };
        s.platform = plat::CreatePlatform(pc);
    } catch (const std::exception& e) {
        return Failure{e.what(), 1};
    }
    if (o.headless)
        s.audio = std::make_unique<eng::NullAudioDevice>();
    else
#if defined(__EMSCRIPTEN__)
        s.audio = std::make_unique<eng::WebAudioDevice>();
#else
        s.audio = std::make_unique<eng::SdlAudioDevice>();
#endif
    s.audio->Open(s.mixer);
    if (s.platform->HasGl()) {
        try {
            s.renderer = std::make_unique<eng::Renderer>(*s.platform, std::move(atlas));
            s.renderer->ReleaseLettersAfterUpload();
        } catch (const std::exception& e) {
            return Failure{e.what(), 1};
        }
    }
    return std::nullopt;
}

std::optional<Failure> WireEngine(const Options& o, Session& s) {
    eng::Engine& engine = *s.engine;
    engine.prefs = s.prefs.get();
    engine.mixer = &s.mixer;
    engine.input().screenWidth = s.platform->DrawableWidth();
    engine.input().screenHeight = s.platform->DrawableHeight();
    plat::Platform* platform = s.platform.get();
    engine.openUrl = [platform](const std::string& url) { return platform->OpenUrl(url); };
    engine.systemLanguage = s.platform->SystemLanguage();
    engine.dataDir = s.dataDir.string();
    s.services->Attach(engine);
    // Headless draws only the frame a screenshot asks for.
    if (s.renderer && !o.headless) {
        eng::Renderer* renderer = s.renderer.get();
        engine.render = [renderer](eng::Scene& scene) { renderer->Render(scene); };
    }
    return std::nullopt;
}

int RunGame(const Options& o) {
    eng::Log::SetMinimumLevel(o.verbose ? eng::LogLevel::Info : eng::LogLevel::Warning);
    // Every thread (ours at the start, the software rasteriser's) would get a malloc arena
    // of its own, each keeping what it once held; two are plenty for this program.
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
    // The letters are baked (or read from the bake cache) on other cores while the store
    // opens and the games register; the games' pictures and sounds follow once registered
    // (OpenDevices).
    eng::Font::SetCacheDir(eng::bake::DefaultCacheDir());
    Warmup warmup(WantsDrawing(o));

    if (!o.replay.empty()) return RunReplay(o);

    std::optional<Script> script;
    if (!o.script.empty()) {
        std::string error;
        script = LoadScript(o.script, error);
        if (!script) return Fail({error, 2});
    }

    Session session;
    if (auto failure = StartSession(o, session)) return Fail(*failure);
    return RunFrames(o, session, std::move(script));
}

// Games of earlier launches can still prove a best reported now: each mode's oldest first, as
// they were played. Read as any replay file is (a pipe or a device in the folder is skipped).
static void OfferShelvedGames(const ReplayShelf& shelf, eng::GameServices& services) {
    for (const std::filesystem::path& file : shelf.Files()) {
        const eng::ReplayRead read = eng::LoadReplayFile(file);
        if (!read.replay) continue;
        // The bytes the file holds: a replay writes back as itself.
        std::string bytes = eng::EncodeReplay(*read.replay);
        if (bytes.size() <= eng::GameServices::kMaxReplayBytes)
            services.KeepGame(read.replay->scene, read.replay->mode, read.replay->score, std::move(bytes));
    }
}

std::optional<Failure> StartSession(const Options& o, Session& s) {
    for (auto step : {OpenStore, RegisterGames, OpenDevices, WireEngine})
        if (auto failure = step(o, s)) return failure;
    s.replays = std::make_unique<ReplayShelf>(s.dataDir);
    s.replays->kept = [engine = s.engine.get(), services = s.services.get()](
                          const eng::Replay& r, const std::filesystem::path& file, const std::string& bytes) {
        engine->replayPlace = ShownPlace(file);
        if (services->online()) services->KeepGame(r.scene, r.mode, r.score, bytes);
    };
    if (s.services->online()) OfferShelvedGames(*s.replays, *s.services);
    s.recorder = std::make_unique<eng::ReplayRecorder>(*s.engine, ReplayBuildId(),
                                                       [shelf = s.replays.get()](const eng::Replay& r) { shelf->Keep(r); });
    try {
        s.engine->LoadSceneNow(o.scene);
    } catch (const std::exception& e) {
        return Failure{e.what(), 1};
    }
    return std::nullopt;
}

}  // namespace app
