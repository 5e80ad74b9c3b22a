// Sound: the mixer's levels, resampling, voice limits and clamping; the puzzle's synthesized
// effects and the registry games put clips in; the sound source as scenes use it; and the SDL
// device, on the dummy and disk drivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SoundSource.h"
#include "engine/audio/sdl/SdlAudioDevice.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/common/Builders.h"
#include "game/stackrise/StackriseLooks.h"

namespace {

using eng::AudioClip;
using eng::Mixer;

// A constant level makes the mixer's arithmetic readable from a single output sample: the value
// shows the gain applied, and a drop to zero shows where the clip ended.
AudioClip Dc(int frames, float value = 0.5f, int rate = Mixer::kSampleRate) {
    return AudioClip("dc", std::vector<float>(static_cast<std::size_t>(frames), value), rate);
}

// Mixes `frames` and returns the left channel (both channels carry the same mono mix).
std::vector<float> MixLeft(Mixer& mixer, int frames) {
    // Mix writes interleaved stereo, hence two floats a frame. The 99 filler lies far outside the
    // mixer's range, so a sample that Mix failed to write would stand out in the tests'
    // comparisons.
    std::vector<float> out(2 * static_cast<std::size_t>(frames), 99.0f);
    mixer.Mix(out.data(), frames);
    std::vector<float> left(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(out[2 * i], out[2 * i + 1]);
        left[i] = out[2 * i];
    }
    return left;
}

// Uses absolute values, so a negative swing counts as much as a positive one. An empty vector
// gives 0.
float PeakOf(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

// Frames mixed until the voice ends, one frame at a time.
int FramesUntilEnd(Mixer& mixer, eng::VoiceId id, int limit) {
    float frame[2];
    for (int n = 0; n < limit; ++n) {
        // The check comes before the mix, so n is the number of frames already mixed. `limit` must
        // be larger than the expected length: a 1000-frame voice with a limit of 1000 returns -1,
        // because its end would only be seen on the next pass.
        if (!mixer.IsPlaying(id)) return n;
        mixer.Mix(frame, 1);
    }
    return -1;
}

TEST(MixerLevel, DecibelsToGain) {
    struct Case { float db; float gain; };
    // The gain is 10^(dB/20), so -6 gives 0.5012. At -80 and below it is cut to exactly zero,
    // while -79.9 must still give a little: its expected 1.0116e-4 is just more than the
    // tolerance, so a zero there fails. NaN counts as silence.
    const Case cases[] = {{0, 1.0f}, {-6, 0.5012f}, {-20, 0.1f}, {-40, 0.01f}, {6, 1.9953f},
                          {-79.9f, 1.0116e-4f}, {-80, 0.0f}, {-100, 0.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(Mixer::DbToGain(c.db), c.gain, 1e-4f) << c.db << " dB";
}

TEST(MixerLevel, ExposedParameterByName) {
    Mixer mixer;
    // Starts at a value the mixer would not report, so a GetFloat that returned true without
    // writing the result would be caught.
    float db = 123.0f;
    ASSERT_TRUE(mixer.GetFloat("sfxs", db));
    EXPECT_EQ(db, 0.0f);  // sound on until told otherwise

    EXPECT_TRUE(mixer.SetFloat("sfxs", -80.0f));
    ASSERT_TRUE(mixer.GetFloat("sfxs", db));
    EXPECT_EQ(db, -80.0f);

    // A stray stored level must not blow up the mix, nor a NaN change it.
    EXPECT_TRUE(mixer.SetFloat("sfxs", 1000.0f));
    mixer.GetFloat("sfxs", db);
    EXPECT_EQ(db, Mixer::kMaxDb);
    // A refused NaN leaves the level where the clamp put it, as the next read confirms.
    EXPECT_FALSE(mixer.SetFloat("sfxs", NAN));
    mixer.GetFloat("sfxs", db);
    EXPECT_EQ(db, Mixer::kMaxDb);

    // Names must match exactly, in case and in length. A failed GetFloat must leave the caller's
    // variable alone, which is why db is set to 7 before each try.
    for (const char* name : {"master", "SFXS", "sfx", ""}) {
        db = 7.0f;
        EXPECT_FALSE(mixer.SetFloat(name, -10.0f)) << name;
        EXPECT_FALSE(mixer.GetFloat(name, db)) << name;
        EXPECT_EQ(db, 7.0f) << name;
    }
}

// A muted voice still advances. Of the 4000 frames 3000 pass in silence, so 1000 are left when the
// level returns: frame 900 is at the full 0.5 and frame 1000 is the first one after the end.
TEST(MixerLevel, SwitchedOffIsSilentAndVoicesRunTheirCourse) {
    Mixer mixer;
    const AudioClip clip = Dc(4000);
    mixer.SetFloat("sfxs", -80.0f);
    const eng::VoiceId id = mixer.Play(clip);
    EXPECT_EQ(PeakOf(MixLeft(mixer, 3000)), 0.0f);
    EXPECT_TRUE(mixer.IsPlaying(id));

    // Switching back on mid-sound plays only what is left, and fades in rather than jumping.
    mixer.SetFloat("sfxs", 0.0f);
    const std::vector<float> rest = MixLeft(mixer, 2000);
    // The full level is 0.5, so the first sample after switching on must be under a tenth of it.
    // The fade has to be complete by frame 900, checked next.
    EXPECT_LT(rest[0], 0.05f);
    EXPECT_NEAR(rest[900], 0.5f, 1e-6f);
    EXPECT_EQ(rest[1000], 0.0f);
    EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST(MixerLevel, GainScalesTheMix) {
    Mixer mixer;
    const AudioClip clip = Dc(1000, 0.5f);
    mixer.SetFloat("sfxs", -6.0f);
    mixer.Play(clip);
    // The expected value is about 0.2506. The level was set before any mixing, so it must have
    // settled by frame 50.
    EXPECT_NEAR(MixLeft(mixer, 100)[50], 0.5f * 0.5012f, 1e-4f);
}

TEST(MixerVoices, PitchAndSampleRateSetTheLength) {
    struct Case { int clipRate; float pitch; int frames; };
    // Output frames are clip frames times 44100 / clipRate / pitch. For example, 1000 frames at
    // 22050 Hz last 1000 * 2 = 2000 frames, and at pitch 4 a 44100 Hz clip lasts 250.
    const Case cases[] = {
        {44100, 1.0f, 1000}, {44100, 2.0f, 500}, {44100, 0.5f, 2000},
        {22050, 1.0f, 2000}, {88200, 1.0f, 500}, {44100, 4.0f, 250},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        const AudioClip clip = Dc(1000, 0.5f, c.clipRate);
        const eng::VoiceId id = mixer.Play(clip, 1.0f, c.pitch);
        // The limit of 5000 is well above the longest case, 2000 frames, so -1 can only mean that
        // a voice ran on too long.
        EXPECT_EQ(FramesUntilEnd(mixer, id, 5000), c.frames) << c.clipRate << " Hz, pitch " << c.pitch;
    }
}

TEST(MixerVoices, ResamplingInterpolates) {
    Mixer mixer;
    const AudioClip ramp("ramp", {0.0f, 0.2f, 0.4f, 0.6f}, Mixer::kSampleRate);
    mixer.Play(ramp, 1.0f, 0.5f);
    const std::vector<float> out = MixLeft(mixer, 8);
    // At pitch 0.5 the read position moves half a sample per frame, so every second value is the
    // midpoint of two neighbours. The eighth frame reads position 3.5, past the last sample, and
    // blends 0.6 with silence to give 0.3.
    const float expected[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.3f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
}

TEST(MixerVoices, FullTableStealsTheOldest) {
    Mixer mixer;
    // Nothing is mixed in this test, so no voice can run out by itself, and a voice that stops
    // playing was stolen.
    const AudioClip clip = Dc(10000);
    std::vector<eng::VoiceId> ids;
    // Handles are collected in the order the voices started, so ids[0] is the oldest.
    for (int i = 0; i < Mixer::kMaxVoices; ++i) ids.push_back(mixer.Play(clip));
    EXPECT_EQ(mixer.ActiveVoices(), Mixer::kMaxVoices);

    const eng::VoiceId newest = mixer.Play(clip);
    EXPECT_EQ(mixer.ActiveVoices(), Mixer::kMaxVoices);
    EXPECT_FALSE(mixer.IsPlaying(ids[0]));
    EXPECT_TRUE(mixer.IsPlaying(ids[1]));
    EXPECT_TRUE(mixer.IsPlaying(newest));

    // The stolen voice's old handle must not reach the sound now in its slot.
    mixer.Stop(ids[0]);
    EXPECT_FALSE(mixer.SetVoice(ids[0], 0.0f, 1.0f));
    EXPECT_TRUE(mixer.IsPlaying(newest));

    mixer.Play(clip);  // the next oldest goes next
    EXPECT_FALSE(mixer.IsPlaying(ids[1]));
    EXPECT_TRUE(mixer.IsPlaying(ids[2]));
}

TEST(MixerVoices, SumIsClampedAndVolumeCapped) {
    Mixer mixer;
    const AudioClip loud = Dc(1000, 0.9f);
    // Eight voices of 0.9 add up to 7.2, far past full scale, and must come out as exactly 1.
    for (int i = 0; i < 8; ++i) mixer.Play(loud);
    const AudioClip negative = Dc(1000, -0.9f);
    std::vector<float> out = MixLeft(mixer, 100);
    EXPECT_EQ(PeakOf(out), 1.0f);
    EXPECT_EQ(out[10], 1.0f);

    // Clears the positive voices first; otherwise they would cancel the negative ones instead of
    // letting the sum reach the lower limit.
    mixer.StopAll();
    for (int i = 0; i < 8; ++i) mixer.Play(negative);
    EXPECT_EQ(MixLeft(mixer, 100)[10], -1.0f);

    // Combos keep raising a source's volume past 1; it plays as 1.
    mixer.StopAll();
    // A quiet clip keeps the volume cap apart from the clamp on the sum: uncapped, 0.25 * 2.2
    // would be 0.55, which the clamp would let through unchanged.
    const AudioClip quiet = Dc(1000, 0.25f);
    mixer.Play(quiet, 2.2f);
    EXPECT_NEAR(MixLeft(mixer, 100)[10], 0.25f, 1e-6f);
    mixer.StopAll();
    // A negative volume counts as zero. Used as a plain factor it would play the clip upside down
    // at full level.
    mixer.Play(quiet, -1.0f);
    EXPECT_EQ(PeakOf(MixLeft(mixer, 100)), 0.0f);
}

TEST(MixerVoices, PauseHoldsEveryVoice) {
    Mixer mixer;
    const AudioClip clip = Dc(1000);
    const eng::VoiceId id = mixer.Play(clip);
    MixLeft(mixer, 400);
    mixer.SetPaused(true);
    // 5000 frames are far more than the 600 the voice has left, so a voice that kept advancing
    // while paused would have ended here.
    EXPECT_EQ(PeakOf(MixLeft(mixer, 5000)), 0.0f);
    EXPECT_TRUE(mixer.IsPlaying(id));
    mixer.SetPaused(false);
    // 400 of the 1000 frames were played before the pause, so exactly 600 remain.
    EXPECT_EQ(FramesUntilEnd(mixer, id, 5000), 600);
}

TEST(MixerVoices, EmptyClipAndNoVoicesMixSilence) {
    Mixer mixer;
    const AudioClip empty("empty", {}, Mixer::kSampleRate);
    // An empty clip takes no voice, and the returned handle tests as false.
    EXPECT_FALSE(mixer.Play(empty));
    EXPECT_EQ(PeakOf(MixLeft(mixer, 700)), 0.0f);  // every sample written, across chunks
}

// The puzzle's clips as its registration gives them, made once per test process.
const eng::Content& PuzzleClips() {
    // The constructor does the registration, so the static below can be const and still be filled.
    // C++ runs its initialisation once, on the first call, even if several threads arrive
    // together.
    struct Registered {
        eng::Content content;
        Registered() { RegisterStackriseLooks(content); }
    };
    static const Registered clips;
    return clips.content;
}

TEST(PuzzleClips, EveryEffectIsShortAudibleAndClean) {
    // The count is exact, so registering or dropping an effect means changing this number too.
    ASSERT_EQ(PuzzleClips().ClipNames().size(), 11u);
    for (const std::string& name : PuzzleClips().ClipNames()) {
        SCOPED_TRACE(name);
        const AudioClip* clip = PuzzleClips().Clip(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Name(), name);
        EXPECT_EQ(clip->SampleRate(), 44100);
        EXPECT_GT(clip->Duration(), 0.03);
        EXPECT_LT(clip->Duration(), 2.0);

        // Summed in double, so that adding tens of thousands of small squares does not lose
        // precision.
        double sumSquares = 0.0;
        for (float s : clip->Samples()) {
            ASSERT_TRUE(std::isfinite(s));
            sumSquares += static_cast<double>(s) * s;
        }
        EXPECT_LE(clip->Peak(), 1.0f);
        EXPECT_GT(clip->Peak(), 0.2f);
        // This is the RMS level over the whole clip. The peak alone would accept a clip that is
        // almost silent but for one spike: a single full-scale sample in one second gives an RMS
        // of only about 0.005.
        EXPECT_GT(std::sqrt(sumSquares / clip->Frames()), 0.02);
        // No click at either end.
        EXPECT_LT(std::fabs(clip->Samples().front()), 0.01f);
        EXPECT_LT(std::fabs(clip->Samples().back()), 0.01f);
    }
}

TEST(PuzzleClips, LookupByName) {
    // These compare pointers, not samples: repeated lookups must return the same clip object.
    EXPECT_EQ(PuzzleClips().Clip("match"), PuzzleClips().Clip("match"));
    EXPECT_NE(PuzzleClips().Clip("match"), PuzzleClips().Clip("tick"));
    // Lookup is exact, so a capital letter or a trailing space makes a different name, and an
    // unknown name gives null.
    for (const char* unknown : {"", "Match", "music", "tick "}) EXPECT_EQ(PuzzleClips().Clip(unknown), nullptr);
}

TEST(ContentClips, AnEngineWithNothingRegisteredHasNoClipsAndItsSoundsStaySilent) {
    eng::Engine engine;
    EXPECT_TRUE(engine.content().ClipNames().empty());
    EXPECT_EQ(engine.content().Clip("tick"), nullptr);
    std::vector<std::string> warnings;
    // The sink refers to the local `warnings`, so the previous sink has to be put back before this
    // test returns. Installing it just ahead of the scene load also limits the count to what
    // building the scene reports.
    auto previous = eng::Log::SetSink([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Warning) warnings.emplace_back(line);
    });
    eng::SoundSource* tick = nullptr;
    // The builder only runs when the scene is loaded, so `tick` stays null until LoadSceneNow.
    engine.RegisterScene("quiet", [&](eng::Scene& s) { tick = builders::Sound(s, nullptr, "tickSound", "tick"); });
    engine.LoadSceneNow("quiet");
    eng::Log::SetSink(previous);
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->Clip(), nullptr);
    // A missing clip costs one warning that names it, and the sound object still exists, without a
    // clip.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no clip 'tick'"), std::string::npos) << warnings[0];
}

TEST(ContentClips, ASoundFindsTheClipItsGameRegistered) {
    eng::Engine engine;
    RegisterStackriseLooks(engine.content());
    eng::SoundSource* match = nullptr;
    engine.RegisterScene("loud", [&](eng::Scene& s) { match = builders::Sound(s, nullptr, "matchSound", "match"); });
    engine.LoadSceneNow("loud");
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->Clip(), engine.content().Clip("match"));
    ASSERT_NE(match->clip, nullptr);
    // This engine and PuzzleClips() hold separate contents, so their clips are different objects
    // and only the samples can be compared.
    EXPECT_EQ(match->clip->Samples(), PuzzleClips().Clip("match")->Samples()) << "the same recipe, the same samples";
}

TEST(ContentClips, AScenesSoundIsMadeWhenFirstPlayedNotWhenTheSceneIsBuilt) {
    eng::Engine engine;
    int made = 0;
    // The counter goes up each time the recipe runs, which shows when the clip is made and not
    // just whether it exists.
    engine.content().AddClip("hum", [&made] {
        ++made;
        return eng::AudioClip("hum", std::vector<float>(64, 0.1f));
    });
    eng::Mixer mixer;
    eng::SoundSource* hum = nullptr;
    engine.RegisterScene("room", [&](eng::Scene& s) {
        hum = builders::Sound(s, nullptr, "humSound", "hum");
        hum->mixer = &mixer;
    });
    engine.LoadSceneNow("room");
    // A frame is stepped as well, so neither loading the scene nor its first update may trigger
    // the recipe.
    engine.StepFrame();
    EXPECT_EQ(made, 0);
    hum->Play();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(hum->IsPlaying());
}

TEST(ContentClips, EachIsMadeOnceWhicheverThreadsAsk) {
    // Atomic because the recipe may run on any of the threads below, or on the background one.
    std::atomic<int> made{0};
    eng::Content content;
    content.AddClip("hum", [&made] {
        ++made;
        // Keeps the recipe busy for a while, so that other threads are likely to ask for the clip
        // while it is still being made.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return AudioClip("hum", std::vector<float>(100, 0.25f));
    });
    // Background making starts before the askers do, so it competes with them for the same clip.
    content.MakeClipsInBackground();
    std::vector<const AudioClip*> seen(6, nullptr);
    std::vector<std::thread> askers;
    // Each thread gets its own copy of i and writes only its own element, and the vector is never
    // resized, so no lock is needed. The results are read after the joins.
    for (std::size_t i = 0; i < seen.size(); ++i) askers.emplace_back([&, i] { seen[i] = content.Clip("hum"); });
    for (std::thread& t : askers) t.join();
    EXPECT_EQ(made.load(), 1);
    for (const AudioClip* clip : seen) {
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip, seen[0]);
    }
    EXPECT_EQ(seen[0]->Frames(), 100);
}

TEST(ContentClips, TheFirstRegistrationOfANameWins) {
    eng::Content content;
    EXPECT_TRUE(content.AddClip("beep", [] { return AudioClip("beep", std::vector<float>(10, 0.5f)); }));
    EXPECT_FALSE(content.AddClip("beep", [] { return AudioClip("beep", std::vector<float>(20, 0.5f)); }));
    EXPECT_EQ(content.ClipNames(), std::vector<std::string>{"beep"});
    // 10 frames rather than 20 shows that the refused second recipe did not replace the first.
    EXPECT_EQ(content.Clip("beep")->Frames(), 10);
    // A missing recipe is treated as a caller's mistake and throws, unlike a duplicate name, which
    // only returns false.
    EXPECT_THROW(content.AddClip("silent", nullptr), std::invalid_argument);
}

TEST(SoundSource, PlaysOnItsMixerWithItsVolumeAndPitch) {
    Mixer mixer;
    const AudioClip clip = Dc(1000, 0.5f);
    eng::SoundSource source;
    source.Play();  // nothing configured: nothing happens
    source.mixer = &mixer;
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    // The mixer and the clip are each tried alone: with either one missing, Play does nothing.
    source.mixer = nullptr;
    source.clip = &clip;
    source.Play();
    EXPECT_FALSE(source.IsPlaying());

    source.mixer = &mixer;
    source.volume = 0.5f;
    source.pitch = 2.0f;
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // Volume 0.5 on a 0.5 clip gives 0.25. At pitch 2 the 1000 frames last 500, which these 10 and
    // the next 490 use up exactly.
    EXPECT_NEAR(MixLeft(mixer, 10)[5], 0.25f, 1e-6f);
    MixLeft(mixer, 490);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(SoundSource, PlayRestartsAndLiveChangesApply) {
    Mixer mixer;
    const AudioClip clip = Dc(1000, 0.5f);
    eng::SoundSource source;
    source.mixer = &mixer;
    source.clip = &clip;
    source.Play();
    MixLeft(mixer, 600);
    source.Play();
    // Playing again replaces the source's earlier voice, which still had 400 frames to go, instead
    // of adding a second one on top.
    EXPECT_EQ(mixer.ActiveVoices(), 1);

    // Raised pitch while playing: the rest plays twice as fast.
    source.pitch = 2.0f;
    source.volume = 0.2f;
    // Update carries the changed fields to the voice already playing: 0.5 * 0.2 gives the 0.1
    // expected next, and the restarted clip is over after 500 frames.
    source.Update();
    EXPECT_NEAR(MixLeft(mixer, 10)[5], 0.1f, 1e-6f);
    MixLeft(mixer, 490);
    EXPECT_FALSE(source.IsPlaying());
    source.Update();  // the ended voice is let go quietly

    source.Play();
    source.OnDisable();
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(SoundSource, DestroyedSourceFallsSilent) {
    Mixer mixer;
    const AudioClip clip = Dc(1000, 0.5f);
    {
        // The inner scope ends the source while the mixer and clip still exist. Its destructor
        // stops the voice, so the mixer is not left playing for a source that is gone.
        eng::SoundSource source;
        source.mixer = &mixer;
        source.clip = &clip;
        source.Play();
        EXPECT_EQ(mixer.ActiveVoices(), 1);
    }
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(AudioDevice, NullDeviceOpensNothing) {
    Mixer mixer;
    eng::NullAudioDevice device;
    EXPECT_TRUE(device.Open(mixer));
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.DriverName(), "none");
    device.Close();
    EXPECT_FALSE(device.IsOpen());
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so it must outlive this object, as the string literals
    // used here do. The old value is copied before setenv, which may invalidate what getenv
    // returned.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    // Empty means the variable was not set at all, which differs from set to an empty string; the
    // destructor then removes it.
    std::optional<std::string> old_;
};

// Counts warnings while alive.
class WarningCounter {
public:
    WarningCounter() {
        // The sink holds `this`, so the object must stay in place until the destructor restores
        // the old sink.
        old_ = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Warning) lines.emplace_back(line);
        });
    }
    ~WarningCounter() { eng::Log::SetSink(std::move(old_)); }
    std::vector<std::string> lines;

private:
    eng::Log::Sink old_;
};

TEST(AudioDevice, SdlDummyDriverOpensAndCloses) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    WarningCounter warnings;
    Mixer mixer;
    eng::SdlAudioDevice device;
    ASSERT_TRUE(device.Open(mixer));
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.DriverName(), "dummy");
    EXPECT_TRUE(device.Open(mixer));  // a second open keeps the device
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    // Closing a device that is already closed must do nothing and log nothing.
    device.Close();
    EXPECT_TRUE(warnings.lines.empty());
}

TEST(AudioDevice, UnusableDriverFallsBackToDummyWithOneWarning) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    WarningCounter warnings;
    Mixer mixer;
    {
        // The scope destroys the device before the warnings are counted, so one logged while
        // closing would be counted too.
        eng::SdlAudioDevice device;
        ASSERT_TRUE(device.Open(mixer));
        EXPECT_EQ(device.DriverName(), "dummy");
    }
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("no_such_driver"), std::string::npos) << warnings.lines[0];

    // The fallback is not sticky: the next device asks for the configured driver again.
    ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
    eng::SdlAudioDevice next;
    ASSERT_TRUE(next.Open(mixer));
    EXPECT_EQ(warnings.lines.size(), 1u);
}

TEST(AudioDevice, DiskDriverRecordsWhatTheMixerPlays) {
    // The process id keeps test processes running at the same time from writing to the same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("stackrise_audio_" + std::to_string(getpid()) + ".raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv path("SDL_DISKAUDIOFILE", file.string());
    Mixer mixer;
    const AudioClip* match = PuzzleClips().Clip("match");
    ASSERT_NE(match, nullptr);
    {
        // The device has to be closed before the file is read, or the last of the recording might
        // not be written yet.
        eng::SdlAudioDevice device;
        ASSERT_TRUE(device.Open(mixer));
        ASSERT_EQ(device.DriverName(), "disk");
        const eng::VoiceId id = mixer.Play(*match);
        // The device pulls from the mixer by itself while the test only waits, for about 2 seconds
        // at the least before giving up.
        for (int i = 0; i < 200 && mixer.IsPlaying(id); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(mixer.IsPlaying(id));
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<float> recorded;
    float s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) recorded.push_back(s);
    std::filesystem::remove(file);
    // The recording is stereo, two floats a frame. It may be longer than the clip, since the
    // device can also record silence before and after it.
    ASSERT_GE(recorded.size(), 2u * static_cast<std::size_t>(match->Frames()));
    float peak = 0.0f;
    for (float v : recorded) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_NEAR(peak, match->Peak(), 0.02f);
}

}  // namespace
