#include "app/Host.h"

#include <chrono>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/Dump.h"
#include "app/FrameLoop.h"
#include "app/ProcessStatus.h"
#include "app/ScriptRunner.h"
#include "app/TestScene.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SynthClips.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/sdl/SdlAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/GameServices.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Screenshot.h"
#include "game/scenes/StackriseScene.h"
#include "platform/Platform.h"

namespace app {
namespace {

constexpr long kDefaultHeadlessFrames = 60;

// Taken while the program is being loaded, before main(): the start of the start-up time.
const auto kProcessStart = std::chrono::steady_clock::now();

int Fail(const std::string& message, int code) {
    std::cerr << "stackrise: " << message << "\n";
    return code;
}

// Starts the warm-up at once; the destructor waits for it. A failure is left for the first
// real use to report.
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
        jobs_.emplace_back(quietly([] { eng::SynthClips::Get("tick"); }));
        if (!drawing) return;
        jobs_.emplace_back(quietly([] { eng::SpriteAtlas::Get(); }));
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

}  // namespace

void RegisterAllScenes(eng::Engine& engine) {
    RegisterStackriseScenes(engine);
    engine.RegisterScene(kTestSceneName, BuildTestScene);
}

int RunGame(const Options& o) {
    eng::Log::SetMinimumLevel(o.verbose ? eng::LogLevel::Info : eng::LogLevel::Warning);
    if (!o.assets.empty()) setenv("STACKRISE_ASSETS", o.assets.c_str(), 1);
    // Every thread (ours at the start, the software rasteriser's) would get a malloc arena
    // of its own, each keeping what it once held; two are plenty for this program.
    mallopt(M_ARENA_MAX, 2);
    // What the first frame needs and code draws or bakes (pictures, letters, sounds) is made
    // on other cores while the window and the store open; the first use waits for it.
    Warmup warmup(!o.headless || !o.screenshot.empty());

    std::optional<Script> script;
    if (!o.script.empty()) {
        std::string error;
        script = LoadScript(o.script, error);
        if (!script) return Fail(error, 2);
    }

    std::unique_ptr<eng::Prefs> prefs;
    std::filesystem::path dataDir;
    if (o.autoplay && o.dataDir.empty()) {
        // The autoplayer's games must not overwrite a person's progress: unless told where to
        // keep its own, it keeps none.
        prefs = std::make_unique<eng::Prefs>(eng::Prefs::InMemory());
    } else {
        try {
            dataDir = o.dataDir.empty() ? eng::DefaultDataDir() : std::filesystem::path(o.dataDir);
            const std::filesystem::path& dir = dataDir;
            prefs = std::make_unique<eng::Prefs>(eng::Prefs::OpenFile(dir));
        } catch (const std::exception& e) {
            return Fail(e.what(), 1);
        }
    }

    // The outside services' stand-ins keep their records beside the preferences, opened after them.
    std::unique_ptr<eng::GameServices> services = dataDir.empty()
                                                      ? eng::GameServices::InMemory(o.servicesOffline)
                                                      : eng::GameServices::Open(dataDir, o.servicesOffline);

    const bool wantGl = !o.headless || !o.screenshot.empty();
    std::unique_ptr<plat::Platform> platform;
    try {
        plat::PlatformConfig pc;
        pc.headless = o.headless;
        pc.needGl = wantGl;
        pc.width = o.width;
        pc.height = o.height;
        pc.log = [](const std::string& line) { eng::Log::Warning(line); };
        platform = plat::CreatePlatform(pc);
    } catch (const std::exception& e) {
        return Fail(e.what(), 1);
    }

    eng::Mixer mixer;
    std::unique_ptr<eng::AudioDevice> audio;
    if (o.headless)
        audio = std::make_unique<eng::NullAudioDevice>();
    else
        audio = std::make_unique<eng::SdlAudioDevice>();
    audio->Open(mixer);

    eng::EngineConfig config;
    config.fixedStep = o.headless;
    config.seed = o.seed ? *o.seed : (o.headless ? 1 : std::random_device{}());
    eng::Engine engine(config);
    engine.prefs = prefs.get();
    engine.mixer = &mixer;
    engine.input().screenWidth = platform->DrawableWidth();
    engine.input().screenHeight = platform->DrawableHeight();
    engine.openUrl = [&](const std::string& url) { return platform->OpenUrl(url); };
    engine.systemLanguage = platform->SystemLanguage();
    engine.dataDir = dataDir.string();
    services->Attach(engine);

    std::unique_ptr<eng::Renderer> renderer;
    if (platform->HasGl()) {
        try {
            renderer = std::make_unique<eng::Renderer>(*platform);
            renderer->ReleasePicturesAfterUpload();
        } catch (const std::exception& e) {
            return Fail(e.what(), 1);
        }
        // Headless draws only the frame a screenshot asks for.
        if (!o.headless) engine.render = [&](eng::Scene& s) { renderer->Render(s); };
    }

    try {
        RegisterAllScenes(engine);  // reads the content files: a broken one stops here
    } catch (const std::exception& e) {
        return Fail(e.what(), 1);
    }
    if (!engine.HasScene(o.scene)) {
        std::string names;
        for (auto& n : engine.SceneNames()) names += (names.empty() ? "" : ", ") + n;
        return Fail("no scene named '" + o.scene + "' (scenes: " + names + ")", 2);
    }

    FrameLoop loop(*platform, engine, &mixer, !o.headless);
    if (renderer && !o.headless) loop.frameDrawn = [&] { return renderer->lastFrameDrawn(); };
    loop.SetFrameLimit(o.frames ? *o.frames : (o.headless && !script && !o.autoplay ? kDefaultHeadlessFrames : -1));

    std::unique_ptr<AutoPlayer> player;
    std::optional<long> gameLimit = o.games;
    int faults = 0;
    if (o.autoplay) {
        AutoPlayerOptions ao;
        ao.mode = *ParseAutoMode(o.autoplayMode);
        ao.seed = config.seed;
        // In a window a person watches: a moment between moves.
        if (!o.headless) ao.thinkFrames = 10;
        player = std::make_unique<AutoPlayer>(engine, ao);
        player->onGameEnd = [](const GameRecord& g) { std::printf("%s\n", FormatGameLine(g).c_str()); std::fflush(stdout); };
        player->onFault = [&faults](const std::string& what) {
            ++faults;
            std::fprintf(stderr, "stackrise: autoplay fault: %s\n", what.c_str());
        };
        // Headless, with nothing else to stop it, one game is the run.
        if (!gameLimit && !o.frames && o.headless) gameLimit = 1;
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
        if (!firstFrameReported) {
            firstFrameReported = true;
            // Shown when presented (the loop then waits out the frame); headless, when made.
            const auto shown = firstPresent.value_or(std::chrono::steady_clock::now());
            // What the start drew and baked on other cores is freed by now: give it back.
            malloc_trim(0);
            if (o.exitAfterFirstFrame) {
                const double ms = std::chrono::duration<double, std::milli>(shown - kProcessStart).count();
                const MemoryStatus m = ReadMemoryStatus();
                std::printf("first-frame ms=%.1f peak_resident_kb=%ld resident_kb=%ld private_kb=%ld\n", ms,
                            m.peakResidentKb, m.residentKb, m.privateKb);
                std::fflush(stdout);
                return false;
            }
        }
        return true;
    };

    try {
        engine.LoadSceneNow(o.scene);
        if (script) {
            ScriptRunner runner(engine, std::move(*script), frame);
            std::string error;
            bool stopped = false;
            if (!runner.Run(error, stopped)) return Fail(error, 3);
        } else {
            while (frame()) {
            }
        }
    } catch (const std::exception& e) {
        return Fail(e.what(), 1);
    }

    if (!o.dump.empty()) {
        std::string error;
        if (!WriteDump(engine, o.dump, error)) return Fail(error, 1);
    }
    if (!o.screenshot.empty()) {
        if (!renderer || !engine.activeScene()) return Fail("no picture to write to " + o.screenshot, 1);
        renderer->Render(*engine.activeScene());
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        std::string error;
        if (!renderer->ReadPixels(rgba, w, h) || !eng::WritePng(o.screenshot, rgba, w, h, &error))
            return Fail(o.screenshot + ": cannot write the screenshot " + error, 1);
    }
    audio->Close();
    if (player) {
        std::printf("autoplay games=%d faults=%d frames=%ld\n", player->gamesPlayed(), faults, loop.framesRun());
        if (faults > 0) return 4;
    }
    return 0;
}

}  // namespace app
