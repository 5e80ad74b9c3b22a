// Animation clips played forward and backward onto every kind of track, tweens that move and
// fade with completion callbacks, and the easing curves by name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace {

using eng::AnimTrack;
using eng::Ease;
using eng::SceneObject;
using eng::Vec3;

// Builds one engine with a single scene named "Fx" and lets a test advance it by hand. Time moves
// only through Frames, and the tests count a step as 1/30 s, so Frames(6) is 0.2 s. What Play,
// SetActive or Cancel does at once can therefore be checked before any frame has run.
class Harness {
public:
    explicit Harness(std::function<void(eng::Scene&)> build) {
        // The scene builder is kept by the engine beyond this constructor, so build is captured by
        // value. Both systems are asked for before build adds objects, so a clip or tween started
        // by the builder finds them in place.
        engine.RegisterScene("Fx", [build](eng::Scene& s) {
            s.System<eng::TweenSystem>();
            s.System<eng::AnimationSystem>();
            build(s);
        });
        engine.LoadSceneNow("Fx");
    }
    eng::Scene& scene() { return *engine.activeScene(); }
    // The name must exist, as the result is dereferenced unchecked. Switched-off objects are found
    // too: the cancel test reads "Hidden" after switching it off.
    SceneObject& Obj(const char* name) { return *scene().FindAny(name); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.StepFrame();
    }
    eng::Engine engine;
};

// Makes a clip with one curve and two keys, the second placed exactly at the clip's length, so the
// last pose is the key itself and not a value between keys. With length 0.5 and scale 0 to 1, time
// 0.2 gives 0.4.
eng::AnimClip Clip(const std::string& name, float length, AnimTrack track, Vec3 from, Vec3 to) {
    eng::AnimClip clip;
    clip.name = name;
    clip.length = length;
    clip.curves.push_back({track, {{0, from}, {length, to}}});
    return clip;
}

// --- animations -------------------------------------------------------------------------

// The offered shape's show clip: grows from nothing in 0.5 s.
Harness MinoScene() {
    // Returned as a temporary, so the Harness is built directly in the caller's variable and the
    // engine inside it is neither copied nor moved.
    return Harness([](eng::Scene& s) {
        SceneObject* mino = s.CreateObject("Mino");
        mino->AddComponent<eng::Animation>()->clips.push_back(
            Clip("MinoAnim", 0.5f, AnimTrack::LocalScale, Vec3(0), Vec3(1)));
    });
}

TEST(Animation, PlaysForwardAndBackwardToExactEnds) {
    Harness h = MinoScene();
    auto* anim = h.Obj("Mino").GetComponent<eng::Animation>();
    auto scale = [&] { return h.Obj("Mino").transform.localScale.x; };

    // No frame has run between this call and the next check, so Play itself has to write the pose
    // at time 0.
    anim->Play("MinoAnim");
    EXPECT_EQ(scale(), 0.0f) << "the first pose shows at once";
    h.Frames(6);  // 0.2 s
    EXPECT_NEAR(scale(), 0.4f, 1e-4f);
    EXPECT_TRUE(anim->IsPlaying("MinoAnim"));
    // 26 frames in all are about 0.87 s, well past the 0.5 s clip. The comparison is exact because
    // the end pose must be the last key, with no rounding left over from summed steps.
    h.Frames(20);
    EXPECT_EQ(h.Obj("Mino").transform.localScale, Vec3(1));
    EXPECT_FALSE(anim->IsPlaying());

    // Hide: backward from the end.
    anim->Play("MinoAnim", -1);
    EXPECT_EQ(scale(), 1.0f);
    // Three frames back from the end leave the clip at 0.5 - 0.1 = 0.4 s, and 0.4 / 0.5 is a scale
    // of 0.8.
    h.Frames(3);
    EXPECT_NEAR(scale(), 0.8f, 1e-4f);
    h.Frames(20);
    EXPECT_EQ(h.Obj("Mino").transform.localScale, Vec3(0));
    EXPECT_FALSE(anim->IsPlaying());

    // From a given time, and twice as fast.
    anim->Play("MinoAnim", 2, 0.25f);
    EXPECT_NEAR(scale(), 0.5f, 1e-6f);
    // At double speed three frames cover 0.2 s of the clip: 0.25 + 0.2 = 0.45 s, a scale of 0.9.
    // The next frame would reach about 0.517 s, past the end, and has to be held at exactly 1.
    h.Frames(3);
    EXPECT_NEAR(scale(), 0.9f, 1e-4f);
    h.Frames(1);
    EXPECT_EQ(scale(), 1.0f);
}

TEST(Animation, PausesWhileSwitchedOffAndIgnoresUnknownClips) {
    Harness h = MinoScene();
    SceneObject& mino = h.Obj("Mino");
    auto* anim = mino.GetComponent<eng::Animation>();
    anim->Play("MinoAnim");
    h.Frames(3);
    mino.SetActive(false);
    // The 30 frames are twice the clip's length, so a clip still running while its object is off
    // would have reached 1. It has to stay at the 0.1 s pose, 0.1 / 0.5 = 0.2.
    h.Frames(30);
    EXPECT_NEAR(mino.transform.localScale.x, 0.2f, 1e-4f);
    mino.SetActive(true);
    // One second is more than the 0.4 s that was left. This proves that the clip goes on to its
    // end, not the frame at which it resumes.
    h.Frames(30);
    EXPECT_EQ(mino.transform.localScale.x, 1.0f);

    std::vector<std::string> lines;
    // The sink writes into a local vector through a reference, so the old sink is put back right
    // after the one call under test. That has to come before the ASSERT below, which leaves the
    // function when it fails.
    auto previous = eng::Log::SetSink([&](eng::LogLevel, std::string_view l) { lines.emplace_back(l); });
    anim->Play("NoSuchClip");
    eng::Log::SetSink(previous);
    EXPECT_FALSE(anim->IsPlaying());
    // Fatal on purpose, since lines[0] is read next. The message has to name both the clip and the
    // object, so that a reader of the log can find the wrong call.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("NoSuchClip"), std::string::npos);
    EXPECT_NE(lines[0].find("Mino"), std::string::npos);
    EXPECT_EQ(mino.transform.localScale.x, 1.0f);
}

TEST(Animation, EveryTrackReachesItsKeys) {
    // The object carries a component for each kind of track the clip drives. Text, Image and
    // FadePanel are all there because the single Alpha curve must reach all three.
    Harness h([](eng::Scene& s) {
        SceneObject* o = s.CreateObject("Caption");
        o->AddComponent<eng::RectTransform>();
        o->AddComponent<eng::Text>();
        o->AddComponent<eng::Image>();
        o->AddComponent<eng::FadePanel>();
        auto* anim = o->AddComponent<eng::Animation>();
        eng::AnimClip rise;
        rise.name = "Rise";
        rise.length = 0.6f;
        // Three keys on one curve: linear within each span.
        rise.curves.push_back({AnimTrack::LocalPosition, {{0, Vec3(0)}, {0.2f, Vec3(0, 2, 0)}, {0.6f, Vec3(0, 3, 1)}}});
        rise.curves.push_back({AnimTrack::LocalScale, {{0, Vec3(0.5f)}, {0.6f, Vec3(1.5f)}}});
        rise.curves.push_back({AnimTrack::AnchoredPosition, {{0, Vec3(0, -40, 0)}, {0.6f, Vec3(10, 60, 0)}}});
        rise.curves.push_back({AnimTrack::RectScale, {{0, Vec3(1)}, {0.6f, Vec3(2, 3, 1)}}});
        rise.curves.push_back({AnimTrack::Alpha, {{0, Vec3(1)}, {0.6f, Vec3(0)}}});
        // The clip is copied into the component here, so its curves have to be complete by now;
        // later changes to rise would not be seen.
        anim->clips.push_back(rise);
        anim->playAutomatically = "Rise";
    });
    SceneObject& o = h.Obj("Caption");
    auto* rt = o.GetComponent<eng::RectTransform>();
    // Played on enable, at the scene's start.
    EXPECT_EQ(o.transform.localPosition, Vec3(0));
    // The second span runs from 0.2 to 0.6 s, so 0.3 s is (0.3 - 0.2) / 0.4 = 0.25 of it: y is 2 +
    // 0.25 * 1 = 2.25, and z is 0.25.
    h.Frames(9);  // 0.3 s: a quarter into the second span
    EXPECT_NEAR(o.transform.localPosition.y, 2.25f, 1e-4f);
    EXPECT_NEAR(o.transform.localPosition.z, 0.25f, 1e-4f);
    // 21 frames are 0.7 s, past the clip's 0.6 s, so all five curves rest on their last keys. The
    // two rect tracks use only x and y of their keys.
    h.Frames(12);
    EXPECT_EQ(o.transform.localPosition, Vec3(0, 3, 1));
    EXPECT_EQ(o.transform.localScale, Vec3(1.5f));
    EXPECT_EQ(rt->anchoredPosition, eng::Vec2(10, 60));
    EXPECT_EQ(rt->scale, eng::Vec2(2, 3));
    EXPECT_EQ(o.GetComponent<eng::Text>()->color.a, 0.0f);
    EXPECT_EQ(o.GetComponent<eng::Image>()->color.a, 0.0f);
    EXPECT_EQ(o.GetComponent<eng::FadePanel>()->alpha, 0.0f);

    // Switched on again: plays again from the start.
    o.SetActive(false);
    o.SetActive(true);
    // Alpha had ended at 0 and no frame has run since, so a value of 1 shows that enabling the
    // object replays the clip and applies its first pose immediately.
    EXPECT_EQ(o.GetComponent<eng::FadePanel>()->alpha, 1.0f);
    EXPECT_TRUE(o.GetComponent<eng::Animation>()->IsPlaying("Rise"));
}

// --- tweens -----------------------------------------------------------------------------

Harness CoinScene() {
    return Harness([](eng::Scene& s) {
        s.CreateObject("Coin")->transform.localPosition = Vec3(1, 2, 3);
        s.CreateObject("Bar")->AddComponent<eng::Image>()->color = eng::Color(0, 0, 0, 1);
    });
}

TEST(Tween, MoveReachesTargetExactlyAndCompletesOnce) {
    Harness h = CoinScene();
    SceneObject& coin = h.Obj("Coin");
    const Vec3 target(4, -2, 9);
    int arrivals = 0;
    // The callback counts through a reference to arrivals, so the further frames below can show a
    // second call as well as a missing one.
    eng::Tween::Move(h.scene(), coin, target, 0.5f, Ease::QuadOut, [&] { ++arrivals; });
    h.Frames(7);
    EXPECT_GT(coin.transform.position().x, 1.0f);
    EXPECT_LT(coin.transform.position().x, 4.0f);
    EXPECT_EQ(arrivals, 0);
    // 15 frames add up to 0.5 s only within float rounding, so the sixteenth makes sure that the
    // end has been passed.
    h.Frames(9);  // 16 frames > 0.5 s
    EXPECT_EQ(coin.transform.position(), target);
    EXPECT_EQ(arrivals, 1);
    h.Frames(10);
    EXPECT_EQ(arrivals, 1);
    // A finished tween must also leave the system's list, not just fall silent.
    EXPECT_EQ(h.scene().System<eng::TweenSystem>().RunningCount(), 0);
}

TEST(Tween, MoveFollowsItsEase) {
    Harness h = CoinScene();
    SceneObject& coin = h.Obj("Coin");
    coin.transform.localPosition = Vec3(0);
    eng::Tween::Move(h.scene(), coin, Vec3(8, 0, 0), 1.0f, Ease::QuadIn);
    // QuadIn at 0.5 is 0.5 * 0.5 = 0.25, and 0.25 * 8 is 2. A linear move would stand at 4 here.
    h.Frames(15);  // half way in time, a quarter of the way for quadIn
    EXPECT_NEAR(coin.transform.position().x, 2.0f, 1e-3f);
}

TEST(Tween, CompletionMayStartTheNextLeg) {
    Harness h = CoinScene();
    SceneObject& coin = h.Obj("Coin");
    std::vector<int> order;
    // The second Move is started from inside the first one's callback, so the system has to accept
    // a new tween while it is still reporting a finished one.
    eng::Tween::Move(h.scene(), coin, Vec3(0, 0, 0), 0.1f, Ease::Linear, [&] {
        order.push_back(1);
        eng::Tween::Move(h.scene(), coin, Vec3(0, 5, 0), 0.1f, Ease::BackOut, [&] { order.push_back(2); });
    });
    int frames = 0;
    // A 0.1 s leg takes three frames, or four if the sum falls just short. The limit of 10 turns a
    // callback that never comes into a failed check instead of an endless loop.
    while (order.empty() && frames < 10) {
        h.Frames(1);
        ++frames;
    }
    EXPECT_LE(frames, 4);
    // The next leg starts from where the first ended, and waits for the next frame.
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_EQ(coin.transform.position(), Vec3(0));
    h.Frames(5);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(coin.transform.position(), Vec3(0, 5, 0));
}

TEST(Tween, ColorFadeEndsOnTarget) {
    Harness h = CoinScene();
    auto* bar = h.Obj("Bar").GetComponent<eng::Image>();
    const eng::Color glow = eng::Color::Rgb255(255, 205, 64);
    int done = 0;
    eng::Tween::Color(h.scene(), *bar, glow, 0.4f, [&] { ++done; });
    h.Frames(6);  // 0.2 s: half way, linearly
    // Red goes from 0 in the black bar to 255 / 255 = 1, so half of the 0.4 s gives 0.5.
    EXPECT_NEAR(bar->color.r, 0.5f, 1e-3f);
    h.Frames(7);
    EXPECT_EQ(bar->color, glow);
    EXPECT_EQ(done, 1);
}

TEST(Tween, CancelledOffAndDestroyedTweensNeverCallBack) {
    Harness h([](eng::Scene& s) {
        for (const char* n : {"Cancelled", "All", "Hidden", "Doomed", "Instant"}) s.CreateObject(n);
        s.FindAny("All")->AddComponent<eng::Image>();
    });
    eng::Scene& s = h.scene();
    // One counter serves every tween in this test. Only the zero-length move may raise it, so the
    // final count of 1 also proves that the others stayed silent.
    int calls = 0;
    auto count = [&] { ++calls; };
    const Vec3 far(10, 0, 0);
    const int id = eng::Tween::Move(s, h.Obj("Cancelled"), far, 1, Ease::Linear, count);
    eng::Tween::Move(s, h.Obj("All"), far, 1, Ease::Linear, count);
    eng::Tween::Color(s, *h.Obj("All").GetComponent<eng::Image>(), eng::Color(1, 0, 0), 1, count);
    eng::Tween::Move(s, h.Obj("Hidden"), far, 1, Ease::Linear, count);
    eng::Tween::Move(s, h.Obj("Doomed"), far, 1, Ease::Linear, count);
    h.Frames(3);  // 0.1 s in

    eng::Tween::Cancel(s, id);
    // "All" has a move and a colour fade running, one on the object and one on its Image. A single
    // call has to stop both.
    eng::Tween::CancelAll(s, h.Obj("All"));
    h.Obj("Hidden").SetActive(false);
    h.Obj("Doomed").Destroy();
    EXPECT_NEAR(h.Obj("Cancelled").transform.position().x, 1.0f, 1e-4f) << "a cancelled move stays put";
    EXPECT_EQ(h.Obj("Hidden").transform.position(), far) << "switching off ends the move at its target";
    // A zero duration still completes, in the next frame.
    eng::Tween::Move(s, h.Obj("Instant"), far, 0, Ease::Linear, count);
    EXPECT_EQ(calls, 0);
    // With the three frames before, this is more than 1.4 s, so any 1 s tween that had survived
    // would have finished and called back by now.
    h.Frames(40);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(h.Obj("Instant").transform.position(), far);
    EXPECT_NEAR(h.Obj("Cancelled").transform.position().x, 1.0f, 1e-4f);
    EXPECT_EQ(s.System<eng::TweenSystem>().RunningCount(), 0);
}

// --- easing -----------------------------------------------------------------------------

TEST(Easing, EveryCurveRoundTripsByNameAndHitsItsEnds) {
    // The loop relies on the enum having no gaps and on BounceInOut being its last value. A curve
    // added after that one would not be tested here.
    for (int i = 0; i <= static_cast<int>(Ease::BounceInOut); ++i) {
        const auto e = static_cast<Ease>(i);
        const std::string name(eng::EaseName(e));
        EXPECT_EQ(eng::EaseFromName(name), e) << name;
        EXPECT_EQ(eng::EaseValue(e, 0), 0.0f) << name;
        EXPECT_EQ(eng::EaseValue(e, 1), 1.0f) << name;
        EXPECT_EQ(eng::EaseValue(e, -0.5f), 0.0f) << name << " before the start";
        EXPECT_EQ(eng::EaseValue(e, 1.5f), 1.0f) << name << " past the end";
        // Pinning the ends must not open a visible jump (tweeny's exponential curves stop short).
        EXPECT_NEAR(eng::EaseValue(e, 1e-5f), 0.0f, 0.01f) << name;
        // Checks the same closeness just below 1. The exact end values above come from a clamp, so
        // they alone would not reveal a curve that stops short of its end.
        EXPECT_NEAR(eng::EaseValue(e, 1 - 1e-5f), 1.0f, 0.01f) << name;
    }
}

TEST(Easing, ValuesAndOtherSpellings) {
    EXPECT_FLOAT_EQ(eng::EaseValue(Ease::Linear, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(eng::EaseValue(Ease::QuadIn, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(eng::EaseValue(Ease::QuadOut, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(eng::EaseValue(Ease::CubicInOut, 0.5f), 0.5f);
    EXPECT_GT(eng::EaseValue(Ease::BackOut, 0.7f), 1.0f) << "back overshoots";
    EXPECT_LT(eng::EaseValue(Ease::BackIn, 0.2f), 0.0f);

    struct Alias {
        const char* name;
        std::optional<Ease> ease;
    };
    // Accepted names may put the direction before or after the shape, begin with "ease", use
    // underscores, any letter case or long forms such as "quadratic". A direction without a shape,
    // an unknown shape or an unknown direction gives no value rather than a default curve.
    const std::vector<Alias> aliases = {
        {"InOutQuad", Ease::QuadInOut},    {"OutBack", Ease::BackOut},      {"easeOutBounce", Ease::BounceOut},
        {"EaseInOutSine", Ease::SineInOut}, {"ease_in_expo", Ease::ExpoIn},   {"LINEAR", Ease::Linear},
        {"Linear", Ease::Linear},          {"quadraticIn", Ease::QuadIn},   {"QuinticOut", Ease::QuintOut},
        {"InCirc", Ease::CircIn},          {"OutElastic", Ease::ElasticOut}, {"cubicinout", Ease::CubicInOut},
        {"", std::nullopt},                {"in", std::nullopt},            {"wobble", std::nullopt},
        {"quadSideways", std::nullopt},    {"InOut", std::nullopt},
    };
    for (const auto& a : aliases) EXPECT_EQ(eng::EaseFromName(a.name), a.ease) << '"' << a.name << '"';
}

}  // namespace
