#include "app/Host.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>

#include "app/Dump.h"
#include "app/FrameLoop.h"
#include "app/ScriptRunner.h"
#include "app/TestScene.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/sdl/SdlAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "game/scenes/StackriseScene.h"
#include "platform/Platform.h"

namespace app {
namespace {

constexpr long kDefaultHeadlessFrames = 60;

int Fail(const std::string& message, int code) {
    std::cerr << "stackrise: " << message << "\n";
    return code;
}

}  // namespace

void RegisterAllScenes(eng::Engine& engine) {
    RegisterStackriseScenes(engine);
    engine.RegisterScene(kTestSceneName, BuildTestScene);
}

int RunGame(const Options& o) {
    eng::Log::SetMinimumLevel(o.verbose ? eng::LogLevel::Info : eng::LogLevel::Warning);
    if (!o.assets.empty()) setenv("STACKRISE_ASSETS", o.assets.c_str(), 1);

    std::optional<Script> script;
    if (!o.script.empty()) {
        std::string error;
        script = LoadScript(o.script, error);
        if (!script) return Fail(error, 2);
    }

    std::unique_ptr<eng::Prefs> prefs;
    std::filesystem::path dataDir;
    try {
        dataDir = o.dataDir.empty() ? eng::DefaultDataDir() : std::filesystem::path(o.dataDir);
        const std::filesystem::path& dir = dataDir;
        prefs = std::make_unique<eng::Prefs>(eng::Prefs::OpenFile(dir));
    } catch (const std::exception& e) {
        return Fail(e.what(), 1);
    }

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

    std::unique_ptr<eng::Renderer> renderer;
    if (platform->HasGl()) {
        try {
            renderer = std::make_unique<eng::Renderer>(*platform);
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
    loop.SetFrameLimit(o.frames ? *o.frames : (o.headless && !script ? kDefaultHeadlessFrames : -1));
    auto frame = [&] { return loop.RunFrame(); };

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
    return 0;
}

}  // namespace app
