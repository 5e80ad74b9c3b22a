// The command line, scripted runs and the state dump, as a bug report or a test uses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>

#include "app/Dump.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/TestScene.h"
#include "engine/core/Engine.h"
#include "engine/core/LogText.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace fs = std::filesystem;

namespace {

// One refused script: the whole text, the line number the message must carry, counted from 1, and
// a piece of the wording it must contain.
struct BadLine {
    const char* text;
    int line;
    const char* says;
};

TEST(Script, RefusesBadLinesWithTheirNumber) {
    // The literal "\x7f" is closed before "ELF" because a hex escape takes in every hex digit that
    // follows, and E is one. In the same row \xc3 is followed by "(", which makes it broken UTF-8,
    // so it must come out as an escape too.
    const BadLine cases[] = {
        {"wait 3\njump 4\n", 2, "unknown command 'jump'"},
        {"wait x\n", 1, "whole number of frames"},
        {"wait -2\n", 1, "whole number of frames"},
        {"# c\n\nwait-seconds abc\n", 3, "number of seconds"},
        {"down\n", 1, "takes one object name"},
        {"tap \"(0, 0)\n", 1, "unterminated double quote"},
        {"up now\n", 1, "takes no argument"},
        {"wait 1 2\n", 1, "takes one number"},
        {"wait 99999999999999999999\n", 1, "whole number of frames"},
        // A binary file: its bytes are shown as escapes, not sent to the terminal.
        {"\x7f" "ELF\x02\xff\xfe\xc3(\x1b\n", 1, "unknown command '\\x7fELF\\x02\\xff\\xfe\\xc3(\\x1b'"},
        {"wait \"\xc0\x1b\"\n", 1, "not '\\xc0\\x1b'"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto s = app::ParseScript(c.text, "s.txt", error);
        EXPECT_FALSE(s) << c.text;
        EXPECT_EQ(error.rfind("s.txt:" + std::to_string(c.line) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    // The file name goes through the same escaping as the script's text, so a line break in a name
    // cannot split the message in two.
    EXPECT_FALSE(app::ParseScript("hop\n", "bin\n\x1b.txt", error));
    EXPECT_EQ(error, "bin\\n\\x1b.txt:1: unknown command 'hop'");
}

TEST(Script, ParsesQuotedNamesAndComments) {
    std::string error;
    auto s = app::ParseScript("# a trace\ndown \"(0, 0)\"  # first\nmove \"(1, 0)\"\nup\nwait-seconds 0.5\ntap EndlessMode\n",
                              "s.txt", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->commands.size(), 5u);
    EXPECT_EQ(s->commands[0].arg, "(0, 0)");
    EXPECT_EQ(s->commands[0].line, 2);
    EXPECT_EQ(s->commands[1].arg, "(1, 0)");
    EXPECT_EQ(s->commands[2].kind, app::ScriptCommand::Kind::Up);
    EXPECT_DOUBLE_EQ(s->commands[3].seconds, 0.5);
    EXPECT_EQ(s->commands[4].arg, "EndlessMode");

    // As an editor may save it: a byte order mark first.
    auto marked = app::ParseScript("\xEF\xBB\xBFwait 2\n", "s.txt", error);
    // The three bytes are the UTF-8 form of the mark. Left in place they would become part of the
    // first word, and "wait" would be an unknown command.
    ASSERT_TRUE(marked) << error;
    ASSERT_EQ(marked->commands.size(), 1u);
    EXPECT_EQ(marked->commands[0].frames, 2);
}

// Mangled scripts (bytes dropped, swapped and inserted) never crash the parser: each is
// either a script or one message that names the file and a line.
TEST(Script, MangledInputIsAScriptOrOneLocatedError) {
    const std::string seed = "wait 3\ndown \"(0, 0)\"\nmove \"(1, 0)\"\nup\nwait-seconds 0.25\ntap EndlessMode\nback\nload Stackrise\ndump out.json\n";
    // Replacement characters lean towards those that matter to the parser: quotes, the comment
    // sign, line ends, digits and the letters of commands. \xff is never valid in UTF-8.
    const std::string alphabet = "wait-seconds down move up tap back load dump \"#\n0123456789.-( ,)\t\r\xff";
    // The seed is fixed and the numbers are cut down with % instead of a library distribution,
    // whose results may differ between implementations. The same 2000 texts are therefore tried
    // everywhere, and a failure can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 2000; ++round) {
        std::string text = seed;
        const int edits = 1 + static_cast<int>(rng() % 8);
        // Edits may delete the whole text, and rng() % text.size() would then divide by zero, so
        // the loop ends on an empty string.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = rng() % text.size();
            switch (rng() % 3) {
                // Removes one to four characters. Near the end erase simply takes what is left.
                case 0: text.erase(at, 1 + rng() % 4); break;
                case 1: text[at] = alphabet[rng() % alphabet.size()]; break;
                default: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
            }
        }
        std::string error;
        auto script = app::ParseScript(text, "m.txt", error);
        if (script) {
            for (const auto& c : script->commands) EXPECT_GE(c.line, 1);
        } else {
            EXPECT_EQ(error.rfind("m.txt:", 0), 0u) << error;
            // The error is unchanged by OneLogLine, so it has no raw control bytes or line breaks
            // left to escape, whatever the mangled script held.
            EXPECT_EQ(eng::OneLogLine(error), error) << "one clean line: " << error;
        }
    }
}

// Waits count frames past what an int holds; a run's frame limit ends the longest wait.
TEST(Script, WaitsRunTheirFramesUpToTheRunsEnd) {
    // Each case gives a script, the frame at which the run is told to end, the frames that must
    // have passed and whether the run was cut short. In the second case 0.034 s is 1.02 frames at
    // 30 per second, so a part of a frame is rounded up to 2.
    struct Case {
        const char* text;
        long limit;  // frames before the run ends
        long frames;
        bool stopped;
    };
    const Case cases[] = {
        {"wait-seconds 0.5\n", 100, 15, false},
        {"wait-seconds 0.034\n", 100, 2, false},
        {"wait-seconds 1e8\n", 40, 40, true},
        {"wait-seconds 1e300\n", 40, 40, true},
        {"wait 99999999999\n", 40, 40, true},
        {"wait 3\nwait-seconds 0\nwait 2\n", 100, 5, false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto script = app::ParseScript(c.text, "w.txt", error);
        ASSERT_TRUE(script) << error;
        eng::Engine engine;
        long frames = 0;
        // The callback counts each frame and returns false to end the run. With a limit of 40 the
        // fortieth call does so, which leaves frames at exactly 40. At 30 frames a second 1e8 s
        // would be 3e9 frames, more than a 32-bit int holds.
        app::ScriptRunner runner(engine, std::move(*script), [&] { return ++frames < c.limit; });
        bool stopped = false;
        // Being stopped by the limit is not an error: Run still returns true and reports the stop
        // through its second argument.
        EXPECT_TRUE(runner.Run(error, stopped)) << error;
        EXPECT_EQ(frames, c.frames) << c.text;
        EXPECT_EQ(stopped, c.stopped) << c.text;
    }
}

TEST(Dump, ListsSceneObjectsTextsAndPrefs) {
    eng::Engine engine;
    eng::Prefs prefs = eng::Prefs::InMemory();
    prefs.SetInt("HighScore", 42);
    // The engine is handed a plain pointer, so prefs has to stay alive until the state has been
    // dumped.
    engine.prefs = &prefs;
    engine.RegisterScene(app::kTestSceneName, app::BuildTestScene);
    ASSERT_TRUE(engine.LoadSceneNow(app::kTestSceneName));
    for (int i = 0; i < 3; ++i) engine.StepFrame();
    // parse throws on malformed JSON, so this line also checks that the dump is well formed.
    auto j = nlohmann::json::parse(app::DumpState(engine));
    EXPECT_EQ(j["frame"], 3);
    EXPECT_EQ(j["scene"], app::kTestSceneName);
    EXPECT_EQ(j["prefs"]["HighScore"], 42);
    bool sawCube = false;
    for (auto& o : j["objects"]) sawCube |= o["name"] == "Cube";
    EXPECT_TRUE(sawCube);
    EXPECT_EQ(j["texts"]["frameTxt"]["shown"], true);
    // The text must already show the frame just stepped, in agreement with the "frame" value of 3.
    EXPECT_NE(j["texts"]["frameTxt"]["text"].get<std::string>().find("frame 3"), std::string::npos);
}

// Bars, ring fills and fades are how the screens show progress, and the camera is what a
// shake or a layout moves: the dump carries them beside the older keys.
TEST(Dump, ShowsSlidersFillsPanelsAndTheMainCamera) {
    eng::Engine engine;
    engine.RegisterScene("Controls", [](eng::Scene& s) {
        // Made first but drawn later: the main camera is the other one.
        eng::SceneObject* overlay = s.CreateObject("Overlay Camera");
        overlay->AddComponent<eng::Camera>()->depth = 3;
        eng::SceneObject* cam = s.CreateObject("Main Camera");
        cam->transform.localPosition = {2, 10.34f, 4};
        auto* c = cam->AddComponent<eng::Camera>();
        // The camera is set to perspective and still given an orthographic size, to show that the
        // dump writes both size and field of view in either mode.
        c->orthographic = false;
        c->orthographicSize = 7.25f;
        c->fieldOfView = 42;

        eng::SceneObject* canvas = s.CreateObject("Canvas");
        canvas->AddComponent<eng::Canvas>();
        canvas->AddComponent<eng::RectTransform>();
        auto control = [&](const char* name) {
            eng::SceneObject* o = s.CreateObject(name, canvas);
            o->AddComponent<eng::RectTransform>();
            return o;
        };
        auto* bar = control("ProgressSlider")->AddComponent<eng::Slider>();
        // The maximum is set before the value, so that 35 lies within the range when it arrives.
        bar->SetMaxValue(180);
        bar->SetValue(35);
        auto* ring = control("reviveImg")->AddComponent<eng::Image>();
        ring->fillMethod = eng::FillMethod::Radial360;
        ring->fillAmount = 0.25f;
        control("homeUI")->AddComponent<eng::FadePanel>()->alpha = 0.4f;
        control("plain");
    });
    ASSERT_TRUE(engine.LoadSceneNow("Controls"));
    engine.StepFrame();
    auto j = nlohmann::json::parse(app::DumpState(engine));

    auto object = [&](const char* name) {
        for (auto& o : j["objects"])
            if (o["name"] == name) return o;
        // An ASSERT works only in functions that return void, so the lambda records the failure
        // itself and returns an empty value.
        ADD_FAILURE() << "no " << name << " in the dump";
        return nlohmann::json();
    };
    const auto bar = object("ProgressSlider");
    EXPECT_EQ(bar["value"], 35);
    EXPECT_EQ(bar["max"], 180);
    const auto ring = object("reviveImg");
    EXPECT_EQ(ring["fill"], 0.25);
    EXPECT_TRUE(ring.contains("sprite")) << "the look is kept beside the fill";
    // 0.4f widened to double is not equal to 0.4, so this exact comparison holds only if the dump
    // writes floats in short decimal form. The same goes for 10.34 in the camera position; 0.25 is
    // exact either way.
    EXPECT_EQ(object("homeUI")["alpha"], 0.4);
    const auto plain = object("plain");
    // The extra keys belong to objects with the matching component. A plain control must leave
    // them out instead of showing zeros.
    for (const char* key : {"value", "max", "fill", "alpha"}) EXPECT_FALSE(plain.contains(key)) << key;
    EXPECT_EQ(plain["position"].size(), 3u);

    const auto& cam = j["camera"];
    EXPECT_EQ(cam["name"], "Main Camera");
    EXPECT_EQ(cam["position"], nlohmann::json::array({2, 10.34, 4}));
    EXPECT_EQ(cam["orthographic"], false);
    EXPECT_EQ(cam["orthographicSize"], 7.25);
    EXPECT_EQ(cam["fieldOfView"], 42);
}

// The real executable, as a player or a bug report runs it.
struct ProcessResult {
    int code;
    std::string err;
};

// Runs the program through the shell and waits for it. The arguments are pasted in as they are, so
// callers do their own quoting. Only stderr is captured, in a temporary file that carries this
// process's id, so test processes running side by side do not overwrite each other's output.
ProcessResult RunBinary(const std::string& args) {
    const fs::path errFile = fs::temp_directory_path() / ("stackrise_err_" + std::to_string(::getpid()));
    const std::string cmd = std::string(STACKRISE_BINARY) + " " + args + " 2>" + errFile.string();
    int status = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    fs::remove(errFile);
    // system returns a wait status, not the exit code: on Linux an exit code of 2 arrives as 512,
    // and WEXITSTATUS takes the 2 back out.
    return {WEXITSTATUS(status), ss.str()};
}

class Binary : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart. Ids are reused in time, so
        // anything an older run left under the same name is removed before the directory is made.
        dir = fs::temp_directory_path() / ("stackrise_app_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Ends with a space so that a test can append its own options directly. The data directory
    // lies inside dir, so TearDown removes what the program stored there.
    std::string Common() const { return "--headless --data-dir " + (dir / "data").string() + " "; }
    fs::path dir;
};

TEST_F(Binary, HeadlessRunWritesTheDump) {
    const fs::path out = dir / "out.json";
    ProcessResult r = RunBinary(Common() + "--scene EngineTest --frames 90 --dump " + out.string());
    // Fatal, because after a failed run there may be no dump to parse. The message shows what the
    // program wrote to stderr.
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(out);
    auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["frame"], 90);
    // 90 frames of 1/30 s are 3 s; the tolerance allows for rounding in the summed steps.
    EXPECT_NEAR(j["time"].get<double>(), 3.0, 1e-3);
    EXPECT_EQ(j["scene"], "EngineTest");
    EXPECT_EQ(j["camera"]["orthographicSize"], 4);
}

TEST_F(Binary, BadScriptLineIsRefusedWithItsNumber) {
    const fs::path script = dir / "bad.txt";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the program opens it.
    std::ofstream(script) << "wait 2\nwait 2\nhop 3\n";
    ProcessResult r = RunBinary(Common() + "--scene EngineTest --script " + script.string());
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("bad.txt:3: unknown command 'hop'"), std::string::npos) << r.err;
}

TEST_F(Binary, MissingObjectStopsTheRun) {
    const fs::path script = dir / "miss.txt";
    // This script is well formed, and "Nowhere" can only be missed once the scene is there to
    // search. The error still has to point to the file and line, as a parse error does.
    std::ofstream(script) << "wait 1\ntap Nowhere\n";
    ProcessResult r = RunBinary(Common() + "--scene EngineTest --script " + script.string());
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("miss.txt:2: no active object named 'Nowhere'"), std::string::npos) << r.err;
}

TEST_F(Binary, WrongOptionsGetOneClearMessage) {
    ProcessResult unknownScene = RunBinary(Common() + "--scene Nope --frames 1");
    EXPECT_EQ(unknownScene.code, 2);
    EXPECT_NE(unknownScene.err.find("--scene: no scene named 'Nope'"), std::string::npos) << unknownScene.err;
    struct Case {
        const char* args;
        const char* names;  // the option and what it takes, in one line
    };
    // The two number cases differ in their lower limit: 0 is refused for games, while frames start
    // at 0. In the last case the shell runs printf, so the program receives a real line break and
    // escape byte inside one quoted argument.
    for (const Case& c : {Case{"--frames lots", "--frames: 'lots' is not a whole number of at least 0"},
                          Case{"--autoplay --games 0", "--games: '0' is not a whole number of at least 1"},
                          // A value from outside is escaped in the message: still one line.
                          Case{"--scene \"$(printf 'No\\npe\\033[2J')\" --frames 1", "no scene named 'No\\npe\\x1b[2J'"}}) {
        ProcessResult r = RunBinary(Common() + c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        // Exactly one line break, the one that ends the message, so no usage text or second error
        // may follow it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
