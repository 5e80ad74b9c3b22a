/*
 * Plays a parsed script in order against a live engine, turning touch commands into input events
 * and letting time pass through the host's frame callback. Names are resolved when their command
 * is reached, so a command can point at an object that an earlier load or tap brought up. The last
 * point touched is remembered between commands, because a release names no object. A run ends in
 * one of three ways: all commands played, a command failed with a message, or the callback asked
 * to stop.
 */
#include "app/ScriptRunner.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/Dump.h"
#include "app/OutputFile.h"
#include "engine/core/Engine.h"
#include "engine/core/LogText.h"
#include "engine/core/Scene.h"
#include "engine/input/ScreenPoint.h"
#include "platform/InputEvent.h"

namespace app {

ScriptRunner::ScriptRunner(eng::Engine& engine, Script script, std::function<bool()> frame)
    : engine_(engine), script_(std::move(script)), frame_(std::move(frame)) {}

namespace {

// Frames that cover the seconds: a wait longer than any run lasts until the run's own end.
std::int64_t FramesFor(double seconds, double frameSeconds) {
    // A part of a frame counts as a whole one: with frames of 0.5 s, 1.2 s is 2.4 frames and waits
    // 3. The small subtraction keeps a quotient that rounding left just above 3 from costing a
    // fourth frame.
    const double frames = std::ceil(seconds / frameSeconds - 1e-9);
    constexpr auto kMost = std::numeric_limits<std::int64_t>::max();
    // As a double the limit rounds up to 2^63, so whatever is below it fits the cast, which would
    // be undefined for a larger value. Written as a negation, the test catches nan too.
    if (!(frames < static_cast<double>(kMost))) return kMost;
    return frames > 0 ? static_cast<std::int64_t>(frames) : 0;
}

}  // namespace

std::string ScriptRunner::Where(const ScriptCommand& c) const {
    return eng::LogPath(script_.file) + ":" + std::to_string(c.line) + ": ";
}

bool ScriptRunner::Frames(std::int64_t n) {
    // A count of 0 runs no frame and still reports success.
    for (std::int64_t i = 0; i < n; ++i)
        if (!frame_()) return false;
    return true;
}

bool ScriptRunner::PointAt(const ScriptCommand& c, eng::Vec2& out, std::string& error) {
    const std::string where = Where(c);
    eng::Scene* scene = engine_.activeScene();
    eng::SceneObject* obj = scene ? scene->Find(c.arg) : nullptr;
    if (!obj) {
        error = where + "no active object named " + eng::QuoteLogText(c.arg) + " in scene '" +
                engine_.activeSceneName() + "'";
        return false;
    }
    auto p = eng::ScreenPointOf(*obj);
    if (!p) {
        error = where + "object " + eng::QuoteLogText(c.arg) + " has no point on the screen";
        return false;
    }
    // Written only on success, so a failed lookup leaves the caller's point alone.
    out = *p;
    return true;
}

bool ScriptRunner::Run(std::string& error, bool& stopped) {
    using K = ScriptCommand::Kind;
    using T = plat::InputEvent::Type;
    stopped = false;
    auto event = [&](T type, eng::Vec2 at) {
        plat::InputEvent e;
        e.type = type;
        e.x = at.x;
        e.y = at.y;
        engine_.QueueEvent(e);
    };
    for (const ScriptCommand& c : script_.commands) {
        bool more = true;
        switch (c.kind) {
            case K::Wait: more = Frames(c.frames); break;
            case K::WaitSeconds: more = Frames(FramesFor(c.seconds, engine_.config().frameSeconds)); break;
            case K::Down:
            case K::Move:
            case K::Tap: {
                eng::Vec2 p;
                if (!PointAt(c, p, error)) return false;
                // Kept for a later up: after down A and move B, the release lands on B's point.
                last_ = p;
                event(c.kind == K::Move ? T::PointerMove : T::PointerDown, p);
                more = Frames(1);
                // A tap takes two frames, one with the pointer down and one after its release.
                // Both events use the point found at the start, even if the object moves in
                // between; if the first frame stops the run, no release is sent.
                if (more && c.kind == K::Tap) {
                    event(T::PointerUp, p);
                    more = Frames(1);
                }
                break;
            }
            case K::Up:
                event(T::PointerUp, last_);
                more = Frames(1);
                break;
            case K::Back:
                event(T::Back, last_);
                more = Frames(1);
                break;
            case K::Load:
                if (!engine_.HasScene(c.arg)) {
                    error = Where(c) + "no scene named " + eng::QuoteLogText(c.arg);
                    return false;
                }
                engine_.LoadScene(c.arg);
                more = Frames(1);
                break;
            case K::Dump: {
                // The script and the store are the player's own: a dump over them would lose them.
                if (SameFile(c.arg, script_.file)) {
                    error = Where(c) + "the dump would overwrite the script itself; give it another file";
                    return false;
                }
                if (KeptInDataFolder(c.arg, engine_.dataDir)) {
                    error = Where(c) + eng::QuoteLogPath(c.arg) +
                            " is a file the game keeps in the data folder; give a file elsewhere";
                    return false;
                }
                if (!WriteDump(engine_, c.arg, error)) {
                    // WriteDump leaves its own message in error, and the script's file and line
                    // are put in front of it.
                    error = Where(c) + error;
                    return false;
                }
                // No frame is run for a dump, so it shows the state that the previous command
                // left.
                break;
            }
        }
        // Being stopped by the host is not a failure: the result is true, stopped tells the
        // caller, and the remaining commands are not played.
        if (!more) {
            stopped = true;
            return true;
        }
    }
    return true;
}

}  // namespace app
