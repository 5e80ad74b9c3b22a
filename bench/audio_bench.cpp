// The audio callback's cost: one device buffer (1024 stereo frames, 23 ms of sound) mixed
// from eight voices at uneven pitches, the busiest the games get during a combo.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/Content.h"
#include "game/stackrise/StackriseLooks.h"

namespace {

// The puzzle's clips, made once for the benchmarks here.
struct PuzzleClips {
    eng::Content content;
    PuzzleClips() { RegisterStackriseLooks(content); }
};
const eng::Content& Clips() {
    static const PuzzleClips clips;
    return clips.content;
}

void BM_MixEightVoices(benchmark::State& state) {
    eng::Mixer mixer;
    const char* names[] = {"stage", "loss", "clear", "whip", "match", "coin", "shake", "tick"};
    const float pitches[] = {1.0f, 0.65f, 1.3f, 0.8f, 0.57f, 1.0f, 1.1f, 2.2f};
    std::array<eng::VoiceId, 8> voices{};
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i)
            if (!mixer.IsPlaying(voices[i]))
                voices[i] = mixer.Play(*Clips().Clip(names[i]), 0.8f, pitches[i]);
        mixer.Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixEightVoices);

void BM_MixEightVoicesSilenced(benchmark::State& state) {
    eng::Mixer mixer;
    mixer.SetFloat("sfxs", eng::Mixer::kSilenceDb);
    const eng::AudioClip* clip = Clips().Clip("stage");
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        while (mixer.ActiveVoices() < 8) mixer.Play(*clip, 1.0f, 0.9f);
        mixer.Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixEightVoicesSilenced);

}  // namespace
