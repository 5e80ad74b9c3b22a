/*
 * Records a game as data and plays it back, both sides counting the same steps. The recorder works
 * from engine callbacks: a scene load snapshots the starting state, input is stamped with the
 * current step, still stretches move the count on, and a game's end hands a finished copy to
 * finished_. Playback needs Start before the first Step: Start puts the snapshot back during the
 * scene load, then Step queues what is due and runs one frame.
 */
#include "engine/core/ReplayRecorder.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/GameServices.h"

namespace eng {
namespace {

bool SameEnd(const GameEnd& a, const Replay& r) { return a.mode == r.mode && a.score == r.score && a.result == r.result; }

}  // namespace

ReplayRecorder::ReplayRecorder(Engine& engine, std::string build, Finished finished)
    : engine_(engine), build_(std::move(build)), finished_(std::move(finished)) {
    engine_.beforeSceneBuild = [this](const std::string& scene) { Begin(scene); };
    engine_.beforeInput = [this](const std::vector<plat::InputEvent>& events) { Stamp(events); };
    engine_.onGameEnd = [this](const GameEnd& end) { End(end); };
    engine_.onStillFrames = [this](int frames) { Passed(frames); };
    if (engine_.prefs)
        engine_.prefs->recordTouched = [this](const std::string& slot, const SavedRecordRead* read) { Touched(slot, read); };
}

// The lambdas hold this, so a hook left set would call into a destroyed recorder.
ReplayRecorder::~ReplayRecorder() {
    engine_.beforeSceneBuild = nullptr;
    engine_.beforeInput = nullptr;
    engine_.onGameEnd = nullptr;
    engine_.onStillFrames = nullptr;
    if (engine_.prefs) engine_.prefs->recordTouched = nullptr;
}

// Runs at each scene load, so a game cut short by a new scene is dropped without reaching
// finished_. It also turns recording on again after a limit in Stamp or Passed stopped it.
void ReplayRecorder::Begin(const std::string& scene) {
    current_ = Replay{};
    current_.build = build_;
    current_.scene = scene;
    const Input& input = engine_.input();
    current_.width = input.screenWidth;
    current_.height = input.screenHeight;
    current_.language = engine_.systemLanguage;
    current_.seed = engine_.config().seed;
    current_.random = engine_.random().State();
    current_.cosmetic = engine_.cosmeticRandom().State();
    const Time& t = engine_.time();
    current_.time = t.time;
    current_.frameCount = t.frameCount;
    current_.deltaTime = t.deltaTime;
    current_.realSinceStart = t.realSinceStart;
    const Input::Carried carried = input.carried();
    current_.pointerX = carried.position.x;
    current_.pointerY = carried.position.y;
    current_.pointerHeld = carried.held;
    current_.pointerOnControl = carried.beganOnControl;
    if (engine_.prefs) current_.values = engine_.prefs->All();
    if (engine_.services) {
        current_.servicesOffline = engine_.services->offline();
        current_.servicesSignedIn = engine_.services->IsAuthenticated();
    }
    touched_.clear();
    step_ = 0;
    gameStart_ = 0;
    recording_ = true;
}

// One call counts as one step, with or without events to keep. Events carry the count from before
// it goes up, so those of the first call get step 0.
void ReplayRecorder::Stamp(const std::vector<plat::InputEvent>& events) {
    if (!recording_) return;
    using T = plat::InputEvent::Type;
    for (const plat::InputEvent& e : events) {
        if (e.type != T::PointerDown && e.type != T::PointerMove && e.type != T::PointerUp && e.type != T::Back &&
            e.type != T::Resized)
            continue;
        if (current_.inputs.size() >= Replay::kMaxInputs) {
            // Longer than any replay is allowed to be: this game is not kept.
            if (recording_) Log::Warning("replay: the game has too many inputs to keep; it is not recorded");
            recording_ = false;
            return;
        }
        current_.inputs.push_back({step_, e});
    }
    // The limit is 4 * 30 * 60 * 60 = 432000 steps. Once it is reached, End returns early and the
    // game yields no replay.
    if (++step_ >= Replay::kMaxSteps) recording_ = false;
}

void ReplayRecorder::Passed(int frames) {
    if (!recording_ || frames <= 0) return;
    if (static_cast<std::uint64_t>(step_) + static_cast<std::uint64_t>(frames) >= Replay::kMaxSteps) {
        recording_ = false;
        return;
    }
    // Stored with the step before the stretch: 40 frames passed at step 100 become {100, 40}, and
    // the next input is stamped 140.
    current_.stills.push_back({step_, static_cast<std::uint32_t>(frames)});
    step_ += static_cast<std::uint32_t>(frames);
}

void ReplayRecorder::End(const GameEnd& end) {
    if (!recording_) return;
    // A copy, because recording goes on. If one game ends at 100 and the next in the same scene at
    // 250, the second replay has firstStep 100 and endStep 250 but holds the inputs from step 0.
    Replay done = current_;
    done.mode = end.mode;
    done.score = end.score;
    done.result = end.result;
    done.firstStep = gameStart_;
    done.endStep = step_;
    gameStart_ = step_;
    if (finished_) finished_(done);
}

void ReplayRecorder::Touched(const std::string& slot, const SavedRecordRead* read) {
    // A write, or a read that finds nothing, marks the slot as well, so a later read of what the
    // game itself saved is not taken for starting state.
    if (!recording_ || !touched_.insert(slot).second) return;
    // A first read finds what was there before the game: the replay keeps it. After a write
    // the game reads its own bytes, which the playback writes too.
    if (read && read->record) current_.records.push_back({slot, read->record->version, read->record->data});
}

ReplayPlayback::ReplayPlayback(Engine& engine, Replay replay) : engine_(engine), replay_(std::move(replay)) {
    engine_.onGameEnd = [this](const GameEnd& end) {
        // Only the end at the recorded last step counts; a game played before it in the same
        // scene ends earlier.
        if (step_ + 1 == replay_.endStep) {
            ended_ = end;
            endedAt_ = step_;
        }
    };
}

ReplayPlayback::~ReplayPlayback() {
    engine_.onGameEnd = nullptr;
    engine_.beforeSceneBuild = nullptr;
}

bool ReplayPlayback::Start(std::string& error) {
    if (!engine_.HasScene(replay_.scene)) {
        error = "this build has no scene named " + replay_.scene;
        return false;
    }
    // Store, language and screen size go in before the load, since the scene's builder may read
    // them.
    if (engine_.prefs) {
        for (const auto& [key, value] : replay_.values) engine_.prefs->SetInt(key, value);
        for (const ReplayRecord& r : replay_.records) engine_.prefs->WriteRecord(r.slot, r.version, r.data);
    }
    engine_.systemLanguage = replay_.language;
    Input& input = engine_.input();
    input.screenWidth = replay_.width;
    input.screenHeight = replay_.height;
    // The state the recorder saw, set where it saw it: just before the scene is built.
    engine_.beforeSceneBuild = [this](const std::string&) {
        // Only the first load is restored; a later scene load during playback carries on with the
        // random streams and clock as the game left them.
        if (restored_) return;
        restored_ = true;
        engine_.random().SetState(replay_.random);
        engine_.cosmeticRandom().SetState(replay_.cosmetic);
        Time t;
        t.time = replay_.time;
        t.frameCount = replay_.frameCount;
        t.deltaTime = replay_.deltaTime;
        t.realSinceStart = replay_.realSinceStart;
        engine_.SetTime(t);
        Input::Carried c;
        c.position = Vec2(replay_.pointerX, replay_.pointerY);
        c.held = replay_.pointerHeld;
        c.beganOnControl = replay_.pointerOnControl;
        engine_.input().SetCarried(c);
    };
    return engine_.LoadSceneNow(replay_.scene);
}

void ReplayPlayback::BeforeStep() {
    // A still stretch recorded here passes as it passed then.
    while (nextStill_ < replay_.stills.size() && replay_.stills[nextStill_].step <= step_) {
        const ReplayStill& st = replay_.stills[nextStill_++];
        engine_.PassStillFrames(static_cast<int>(st.frames));
        step_ += st.frames;
    }
    while (next_ < replay_.inputs.size() && replay_.inputs[next_].step <= step_)
        engine_.QueueEvent(replay_.inputs[next_++].event);
}

void ReplayPlayback::Step() {
    BeforeStep();
    engine_.StepFrame();
    ++step_;
}

bool ReplayPlayback::Matches() const { return done() && ended_ && SameEnd(*ended_, replay_); }

// Empty exactly when Matches is true; ended_ is checked before it is dereferenced.
std::string ReplayPlayback::Mismatch() const {
    if (!done()) return "it stopped at step " + std::to_string(step_) + " of " + std::to_string(replay_.endStep);
    if (!ended_)
        return "the game did not end at step " + std::to_string(replay_.endStep) + " as recorded";
    if (!SameEnd(*ended_, replay_))
        return "it ended with " + ended_->mode + " score " + std::to_string(ended_->score) + " (" + ended_->result +
               "), recorded " + replay_.mode + " score " + std::to_string(replay_.score) + " (" + replay_.result + ")";
    return {};
}

}  // namespace eng
