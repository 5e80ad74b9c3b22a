/*
 * Plays recorded games back and keeps newly played ones. A playback runs on an engine seeded from
 * the replay with a store in memory: CheckReplay runs it undrawn to its end, WatchedReplay lends a
 * second engine the host's window, sound and renderer, and RunReplay makes it the whole run,
 * taking the host's steps with OpenReplayStore in place of the player's store. Both ways of
 * watching go through ReplayViewer::Frame, which takes input, steps the playback and presents. The
 * viewer borrows the engine's render and onSceneLoaded hooks and gives them back when destroyed,
 * so the engine must outlive it.
 */
#include "app/Replays.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <map>
#include <system_error>

#include "app/Dump.h"
#include "app/Games.h"
#include "app/Host.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/ReplayRecorder.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/services/GameServices.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/PrefKeys.h"
#include "game/common/SceneUi.h"
#include "platform/Platform.h"

#ifndef STACKRISE_SOURCE_ID
// Used when the build defines no id. Two such builds compare as equal, so RunReplay gives no
// warning between them.
#define STACKRISE_SOURCE_ID "unknown"
#endif

namespace app {
namespace fs = std::filesystem;

namespace {

// Seven characters long, which is the 7 that NumberOf counts off the end of a name.
constexpr const char* kExtension = ".replay";

// Scene and mode names go into file names: only letters, digits, '_' and '-' pass, so no name
// a game picks can reach outside the folder.
std::string FilePart(const std::string& name) {
    // Cut to 32 characters, with the rest replaced one for one: "a b/c" becomes "a_b_c". Different
    // names can therefore give the same part and share one run of numbers.
    std::string out;
    for (char c : name.substr(0, 32))
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
    return out.empty() ? "_" : out;
}

// The number in "<prefix><number>.replay", or -1.
long NumberOf(const std::string& file, const std::string& prefix) {
    // Leaves room for at least one digit between prefix and extension, and keeps the subtraction
    // on the next line from going below zero.
    if (file.rfind(prefix, 0) != 0 || file.size() <= prefix.size() + 7) return -1;
    const std::string digits = file.substr(prefix.size(), file.size() - prefix.size() - 7);
    // With the prefix "A-b-", "A-b-000012.replay" gives 12, while "A-b-c-000012.replay" is refused
    // for its "c-", so a mode whose name merely begins alike is not counted. At most nine digits
    // always fit a long.
    if (file.substr(file.size() - 7) != kExtension || digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stol(digits);
}

// The store a replay starts from: in memory, filled by the playback, never the player's.
void OpenReplayStore(const eng::Replay& replay, Session& s) {
    s.prefs = std::make_unique<eng::Prefs>(eng::Prefs::InMemory());
    s.services = eng::GameServices::InMemory(replay.servicesOffline);
    // Unattached, a sign-in answers at once: a game that found itself signed in finds so again.
    if (replay.servicesSignedIn) s.services->Authenticate(nullptr);
}

// What was recorded wins over the command line, so --scene, --seed, --width and --height have no
// effect on a replay. The rest, such as headless and the output files, is passed on.
Options ReplayOptions(const Options& o, const eng::Replay& replay) {
    Options r = o;
    r.scene = replay.scene;
    r.seed = replay.seed;
    r.width = replay.width;
    r.height = replay.height;
    r.autoplay = false;
    // A replay steps exactly as it was recorded, in a window too.
    r.fixedStep = true;
    return r;
}

// The controls over a replay in a window: a bar along the bottom, one fifth of it each.
class ReplayBar {
public:
    // The order matters: after None the values follow the buttons from left to right, and At turns
    // a column into a Press by adding 1.
    enum class Press { None, Pause, Speed1, Speed4, Speed16, Leave };

    // Runs again for each scene loaded during the replay. The pointers kept are then replaced by
    // those of the new scene's bar.
    void Build(eng::Scene& scene) {
        SceneUi ui(scene);
        eng::SceneObject* canvasObj = scene.CreateObject("ReplayCanvas");
        canvas_ = canvasObj->AddComponent<eng::Canvas>();
        canvas_->sortingOrder = 10000;
        canvasObj->AddComponent<eng::RectTransform>();
        eng::SceneObject* bar = ui.Node("ReplayBar", canvasObj, {0.5f, 0.0f}, {0, kBarHeight / 2}, {4000, kBarHeight});
        auto* shade = bar->AddComponent<eng::Image>();
        shade->color = palette::kShade;
        const char* captions[] = {"PAUSE", "1x", "4x", "16x", "LEAVE"};
        // The captions are centred at 0.1, 0.3, 0.5, 0.7 and 0.9 of the width, the middles of the
        // fifths that At divides the window into.
        for (int i = 0; i < 5; ++i)
            buttons_[i] = ui.Label(std::string("Replay") + captions[i], canvasObj, {(static_cast<float>(i) + 0.5f) / 5, 0},
                                   {0, kBarHeight * 0.35f}, {100, 40}, captions[i], 24, palette::kWhite, true);
        status_ = ui.Label("ReplayStatus", canvasObj, {0.5f, 0}, {0, kBarHeight * 0.78f}, {520, 30}, "", 20,
                           palette::kHighlight, true);
    }

    void Show(long step, long end, int speed, bool paused, const std::string& ending) {
        // No bar has been built while the engine has had no scene.
        if (!status_) return;
        status_->text = ending.empty() ? "REPLAY  step " + std::to_string(step) + " / " + std::to_string(end) : ending;
        // The button names what a touch will do, not the present state.
        buttons_[0]->text = paused ? "PLAY" : "PAUSE";
        const int speeds[] = {1, 4, 16};
        for (int i = 0; i < 3; ++i) buttons_[i + 1]->color = speeds[i] == speed ? palette::kHighlight : palette::kWhite;
    }

    // A touch at window pixel (x, y), origin bottom-left.
    Press At(float x, float y, int windowWidth) const {
        // The bar's height is in canvas units and the touch in pixels: at a scale of 1.5 the bar
        // takes touches up to pixel 135.
        const float scale = canvas_ ? canvas_->scaleFactor : 1.0f;
        if (y > kBarHeight * scale || windowWidth <= 0) return Press::None;
        // In a window 540 wide, x = 120 gives 1.11, so column 1 and Speed1. The clamp keeps a
        // touch on the right edge, which gives 5, on the last button.
        const int column = std::clamp(static_cast<int>(x / static_cast<float>(windowWidth) * 5), 0, 4);
        return static_cast<Press>(column + 1);
    }

private:
    static constexpr float kBarHeight = 90;
    eng::Canvas* canvas_ = nullptr;
    eng::Text* buttons_[5] = {};
    eng::Text* status_ = nullptr;
};

std::string Ending(const eng::ReplayPlayback& p) {
    if (p.Matches()) return "ENDED AS RECORDED  score " + std::to_string(p.replay().score);
    return "DIFFERS: " + p.Mismatch();
}

// The desktop's loop around a viewer: a frame each 1/30 s until it is left or the window closed.
ReplayViewer::State WatchUntilLeft(plat::Platform& platform, ReplayViewer& viewer) {
    for (;;) {
        const double start = platform.Now();
        const ReplayViewer::State state = viewer.Frame();
        if (state != ReplayViewer::State::Watching) return state;
        // Only the rest of the frame is slept: after 10 ms of work about 23 ms remain, and a frame
        // that took longer is followed at once by the next.
        const double spent = platform.Now() - start;
        if (spent < 1.0 / 30) platform.Sleep(1.0 / 30 - spent);
    }
}

// An engine of its own for a replay: its own store in memory, never the player's.
struct PlaybackEngine {
    std::unique_ptr<eng::Prefs> prefs;
    std::unique_ptr<eng::GameServices> services;
    std::unique_ptr<eng::Engine> engine;
    // The engine holds a plain pointer to prefs and is attached to the services, so it has to go
    // before both.
    ~PlaybackEngine() { engine.reset(); }
};

// Builds the engine but starts nothing. Content that cannot be registered gives false with the
// reason in error; pb must then not be played.
bool MakePlaybackEngine(const eng::Replay& replay, const fs::path& assets, PlaybackEngine& pb, std::string& error) {
    pb.prefs = std::make_unique<eng::Prefs>(eng::Prefs::InMemory());
    pb.services = eng::GameServices::InMemory(replay.servicesOffline);
    // Has to come before Attach below, while the sign-in still answers at once, as in
    // OpenReplayStore.
    if (replay.servicesSignedIn) pb.services->Authenticate(nullptr);
    eng::EngineConfig config;
    config.seed = replay.seed;
    pb.engine = std::make_unique<eng::Engine>(config);
    try {
        RegisterAllGames(*pb.engine, assets.empty() ? DefaultAssetDir() : assets);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    pb.engine->prefs = pb.prefs.get();
    pb.services->Attach(*pb.engine);
    return true;
}

}  // namespace

struct ReplayViewer::Bar {
    ReplayBar bar;
};

ReplayViewer::ReplayViewer(plat::Platform& platform, eng::Renderer* renderer, eng::Engine& engine,
                           eng::ReplayPlayback& playback)
    : platform_(platform), renderer_(renderer), engine_(engine), playback_(playback), bar_(std::make_unique<Bar>()) {
    // The scene already open gets its bar here; later ones get theirs through the hook below,
    // after the hook that was there before has run.
    if (eng::Scene* scene = engine.activeScene()) bar_->bar.Build(*scene);
    previousLoaded_ = engine.onSceneLoaded;
    // Holds a plain pointer to the bar, which stays good because the destructor takes the hook off
    // before bar_ is freed.
    engine.onSceneLoaded = [bar = bar_.get(), previous = previousLoaded_](eng::Scene& scene) {
        if (previous) previous(scene);
        bar->bar.Build(scene);
    };
    // Kept so that drawing can be switched off and on: here while the playback runs ahead to
    // firstStep, and in Frame for the undrawn steps.
    render_ = engine.render;
    // The games played before this one in the same scene go by unseen.
    engine.render = nullptr;
    while (playback.step() < playback.replay().firstStep && !playback.done()) playback.Step();
    engine.render = render_;
    if (renderer) renderer->Invalidate();
}

ReplayViewer::~ReplayViewer() {
    engine_.onSceneLoaded = previousLoaded_;
    engine_.render = render_;
}

// One turn of the caller's loop: input first, then as many steps as are due, then the bar's text
// and the picture. Closed and Left return before any step is played.
ReplayViewer::State ReplayViewer::Frame() {
    std::vector<plat::InputEvent> events;
    platform_.PollEvents(events);
    using T = plat::InputEvent::Type;
    bool pressed = false;
    for (const plat::InputEvent& e : events) {
        if (e.type == T::Quit) return State::Closed;
        // Only noted here, so that a Quit later in the same batch still wins and the caller learns
        // that the window was closed. Losing focus pauses until the pause button is touched.
        if (e.type == T::Back) leave_ = true;
        else if (e.type == T::FocusLost) paused_ = pressed = true;
        else if (e.type == T::PointerDown) {
            pressed = true;
            switch (bar_->bar.At(e.x, e.y, platform_.DrawableWidth())) {
                case ReplayBar::Press::Pause: paused_ = !paused_; break;
                case ReplayBar::Press::Speed1: speed_ = 1; break;
                case ReplayBar::Press::Speed4: speed_ = 4; break;
                case ReplayBar::Press::Speed16: speed_ = 16; break;
                case ReplayBar::Press::Leave: leave_ = true; break;
                case ReplayBar::Press::None: break;
            }
        }
    }
    if (leave_) return State::Left;
    // A finished replay stands still like a paused one, but stays on screen with its result until
    // it is left.
    const bool still = paused_ || playback_.done();
    int steps = still ? 0 : speed_;
    bool first = false;
    if (!lockstep) {
        // As the game's own frame loop: 1/30 s of replay a step against the clock; past a
        // few missed steps (a hidden tab) the rest is forgotten rather than caught up.
        const double now = platform_.Now();
        // A negative last_ means no frame has been timed yet; the first one owes nothing and is
        // drawn even without a step.
        first = last_ < 0;
        if (first) last_ = now;
        // Time spent paused is dropped, so playing on does not jump ahead. A clock that steps back
        // adds nothing.
        owed_ = still ? 0 : owed_ + std::max(0.0, now - last_);
        last_ = now;
        // A hair under a whole step counts as one: sums of 1/60 s fall just short of 1/30.
        const int due = static_cast<int>(owed_ * 30 + 1e-6);
        // All due steps are paid off, also those cut by the limit on the next line; that is how
        // late time is forgotten. The hair added above can make the rest slightly negative, hence
        // the max.
        owed_ = std::max(0.0, owed_ - due / 30.0);
        // Speed multiplies the steps, not the time owed: one step due at 16x plays 16.
        steps = std::min(due, kMaxStepsLate) * speed_;
    }
    for (int i = 0; i < steps && !playback_.done(); ++i) {
        // Only the last step of a fast frame is drawn.
        engine_.render = (i + 1 == steps) ? render_ : nullptr;
        playback_.Step();
    }
    // A loop cut short by the replay's end leaves the hook null, so it is put back here.
    engine_.render = render_;
    bar_->bar.Show(playback_.step(), playback_.replay().endStep, speed_, paused_,
                   playback_.done() ? Ending(playback_) : "");
    // A frame with no step draws only when something on it changed (or every frame in
    // lockstep, as the desktop always did).
    if (steps == 0 && (lockstep || pressed || first) && renderer_ && engine_.activeScene())
        renderer_->Render(*engine_.activeScene());
    // With a renderer, a frame in which nothing was drawn is not presented, and the window keeps
    // its last picture.
    if (!renderer_ || renderer_->lastFrameDrawn()) platform_.Present();
    return State::Watching;
}

struct WatchedReplay::Parts {
    // The order of the members matters: the viewer refers to the playback and the engine, and the
    // playback to the engine, so they are destroyed from last to first.
    PlaybackEngine pb;
    std::unique_ptr<eng::ReplayPlayback> playback;
    std::unique_ptr<ReplayViewer> viewer;
};

WatchedReplay::WatchedReplay(std::unique_ptr<Parts> parts, Session& host) : parts_(std::move(parts)), host_(host) {}

WatchedReplay::~WatchedReplay() {
    parts_.reset();
    // The game's own frame is drawn whole again: the replay drew over it.
    if (host_.renderer) host_.renderer->Invalidate();
}

ReplayViewer& WatchedReplay::viewer() { return *parts_->viewer; }
const eng::ReplayPlayback& WatchedReplay::playback() const { return *parts_->playback; }

// Returns null with the reason in error when there is no window, the content cannot be registered
// or the replay does not start. The host must outlive the result, which uses its platform, mixer
// and renderer without owning them.
std::unique_ptr<WatchedReplay> WatchedReplay::Open(const eng::Replay& replay, Session& host, const fs::path& assets,
                                                   std::string& error) {
    if (!host.platform) {
        error = "no window to play it in";
        return nullptr;
    }
    auto parts = std::make_unique<Parts>();
    if (!MakePlaybackEngine(replay, assets, parts->pb, error)) return nullptr;
    eng::Engine& engine = *parts->pb.engine;
    engine.mixer = &host.mixer;
    if (eng::Renderer* renderer = host.renderer.get())
        engine.render = [renderer](eng::Scene& scene) { renderer->Render(scene); };
    parts->playback = std::make_unique<eng::ReplayPlayback>(engine, replay);
    if (!parts->playback->Start(error)) return nullptr;
    // Made only after Start, since its constructor already steps the playback up to the recorded
    // game.
    parts->viewer = std::make_unique<ReplayViewer>(*host.platform, host.renderer.get(), engine, *parts->playback);
    return std::unique_ptr<WatchedReplay>(new WatchedReplay(std::move(parts), host));
}

const std::string& ReplayBuildId() {
    static const std::string id = STACKRISE_SOURCE_ID;
    return id;
}

// With no data folder folder_ stays empty: Keep then writes nothing and only remembers the last
// replay.
ReplayShelf::ReplayShelf(fs::path dataDir) {
    if (!dataDir.empty()) folder_ = dataDir / "replays";
}

std::vector<fs::path> ReplayShelf::Files() const {
    std::vector<fs::path> files;
    if (folder_.empty()) return files;
    std::error_code ec;
    // A folder that is missing or cannot be read ends the loop through ec and gives no files
    // rather than an error.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == kExtension) files.push_back(it->path());
    // Numbers are written with six digits: the name's order is the order they were kept in.
    std::sort(files.begin(), files.end());
    return files;
}

// The replay becomes last_ whether or not it can be saved; lastPath_ is set only after a
// successful write. The kept callback, if there is one, runs in both cases and gets an empty path
// when no file was made.
void ReplayShelf::Keep(const eng::Replay& replay) {
    last_ = replay;
    lastPath_.clear();
    const std::string bytes = eng::EncodeReplay(replay);
    if (folder_.empty()) {
        if (kept) kept(replay, lastPath_, bytes);
        return;
    }
    const std::string prefix = FilePart(replay.scene) + "-" + FilePart(replay.mode) + "-";
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // Ordered by number, so the first entry is the oldest replay of this scene and mode and the
    // last the newest.
    std::map<long, fs::path> existing;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const long n = NumberOf(it->path().filename().string(), prefix);
        if (n >= 0) existing[n] = it->path();
    }
    // One above the highest, never a gap: with 3, 4 and 7 in the folder the next is 8. Filling
    // gaps would make a new replay look old and be removed too soon.
    const long number = existing.empty() ? 1 : existing.rbegin()->first + 1;
    char name[32];
    std::snprintf(name, sizeof name, "%06ld", number);
    const fs::path file = folder_ / (prefix + name + kExtension);
    std::string error;
    if (!eng::SaveReplayBytes(file, bytes, error)) {
        // Once a run: a full disk must not fill the log at every game's end.
        if (!warned_) eng::Log::Warning("replay not kept: " + error);
        warned_ = true;
    } else {
        lastPath_ = file;
        existing[number] = file;
        // Old files go only after the new one is written, so a failed write costs none of them.
        // The entry is erased even if its file cannot be removed, which lets the loop end.
        while (existing.size() > static_cast<std::size_t>(kKeptPerMode)) {
            fs::remove(existing.begin()->second, ec);
            existing.erase(existing.begin());
        }
    }
    if (kept) kept(replay, lastPath_, bytes);
}

ReplayCheck CheckReplay(const eng::Replay& replay, const fs::path& assets) {
    ReplayCheck check;
    PlaybackEngine pb;
    // Whatever keeps the replay from running, here or at Start, is told in mismatch, the same
    // field that tells how a finished one differed.
    if (!MakePlaybackEngine(replay, assets, pb, check.mismatch)) return check;
    eng::ReplayPlayback playback(*pb.engine, replay);
    std::string error;
    if (!playback.Start(error)) {
        check.mismatch = error;
        return check;
    }
    playback.RunToEnd();
    check.steps = playback.step();
    check.matched = playback.Matches();
    check.mismatch = playback.Mismatch();
    check.dump = DumpState(*pb.engine);
    return check;
}

// False only when the window was closed during the replay. With nothing to play in, or after a
// failure, it is true, so the caller can go on.
bool WatchInWindow(const eng::Replay& replay, Session& host, const fs::path& assets) {
    if (!host.platform || !host.engine) return true;
    std::string error;
    // Set to Left beforehand, so an exception on the way does not read as a closed window.
    ReplayViewer::State state = ReplayViewer::State::Left;
    try {
        std::unique_ptr<WatchedReplay> watched = WatchedReplay::Open(replay, host, assets, error);
        if (!watched) {
            eng::Log::Error("replay: " + error);
            return true;
        }
        state = WatchUntilLeft(*host.platform, watched->viewer());
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("replay: ") + e.what());
    }
    return state != ReplayViewer::State::Closed;
}

// Exit codes: 2 for a replay that cannot be read or started, 1 for an exception while it plays or
// its outputs are written, 5 for a headless run that differs, otherwise a failed step's own code
// or 0.
int RunReplay(const Options& options) {
    const eng::ReplayRead read = eng::LoadReplayFile(options.replay);
    if (!read.replay) {
        std::cerr << "stackrise: --replay: " << eng::OneLogLine(read.problem) << "\n";
        return 2;
    }
    const eng::Replay& replay = *read.replay;
    if (replay.build != ReplayBuildId())
        eng::Log::Warning("replay: recorded by build " + eng::QuoteLogText(replay.build) + ", this is " +
                          eng::QuoteLogText(ReplayBuildId()) + "; it may play differently");
    const Options o = ReplayOptions(options, replay);
    Session s;
    OpenReplayStore(replay, s);
    // The host's steps after OpenStore, in their order. StartSession is not used, as it would open
    // the player's store.
    for (auto step : {RegisterGames, OpenDevices, WireEngine}) {
        if (auto failure = step(o, s)) {
            std::cerr << "stackrise: " << eng::OneLogLine(failure->message) << "\n";
            return failure->code;
        }
    }
    // Declared after the session, so it is destroyed before the engine it refers to.
    eng::ReplayPlayback playback(*s.engine, replay);
    std::string error;
    bool started = false;
    try {
        started = playback.Start(error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!started) {
        std::cerr << "stackrise: --replay: " << eng::OneLogLine(error) << "\n";
        return 2;
    }
    int code = 0;
    try {
        if (o.headless) {
            playback.RunToEnd();
        } else {
            // Lives only in this block: the engine has its own hooks back before the outputs are
            // written.
            ReplayViewer viewer(*s.platform, s.renderer.get(), *s.engine, playback);
            WatchUntilLeft(*s.platform, viewer);
        }
    } catch (const std::exception& e) {
        std::cerr << "stackrise: " << eng::OneLogLine(e.what()) << "\n";
        return 1;
    }
    // Comes before the verdict, so a replay that differs still leaves its dump and screenshot to
    // look at.
    try {
        if (auto failure = WriteOutputs(o, s)) {
            std::cerr << "stackrise: " << eng::OneLogLine(failure->message) << "\n";
            return failure->code;
        }
    } catch (const std::exception& e) {
        std::cerr << "stackrise: " << eng::OneLogLine(e.what()) << "\n";
        return 1;
    }
    // A watched replay may be left halfway, so only a headless one, played to its end, is judged.
    if (!o.headless) return code;
    // The names come from the file: one line whatever they hold.
    const std::string line = "replay scene=" + replay.scene + " mode=" + replay.mode + " steps=" +
                             std::to_string(playback.step()) + " score=" +
                             std::to_string(playback.ended() ? playback.ended()->score : 0) +
                             " recorded=" + std::to_string(replay.score) + (playback.Matches() ? " matched" : " differs");
    std::printf("%s\n", eng::OneLogLine(line).c_str());
    if (!playback.Matches()) {
        std::cerr << "stackrise: --replay: " << eng::OneLogLine(playback.Mismatch()) << "\n";
        return 5;
    }
    return 0;
}

}  // namespace app
