// Heap allocations per frame in a steady rising-mode game, counted by replacing the global
// operator new of this benchmark binary. The target is none: a frame that allocates keeps
// the allocator busy and makes frame times depend on its state. The game is played by the
// autoplayer (whose own allocations are counted apart) after a warm-up that lets the effect
// pools and scratch lists grow to their working size.
//
// STACKRISE_ALLOC_SITES=1 also prints where the frames allocated: the most frequent call
// stacks as module+offset pairs, for `addr2line -f -C -e MODULE OFFSET`.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "GameRig.h"
#include "Quick.h"
#include "app/Host.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/prefs/Prefs.h"
#include "game/common/PrefKeys.h"

namespace {

std::atomic<long> gAllocations{0};

// Call stacks of the frames' allocations, when asked for.
constexpr int kDepth = 8;
constexpr int kMaxSites = 4096;
struct Site {
    void* pcs[kDepth];
    int depth;
};
Site gSites[kMaxSites];
int gSiteCount = 0;
bool gRecording = false;

void Count() {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (gRecording && gSiteCount < kMaxSites) {
        gRecording = false;  // backtrace may allocate on its first call
        Site& s = gSites[gSiteCount++];
        s.depth = backtrace(s.pcs, kDepth);
        gRecording = true;
    }
}

void PrintSites() {
    std::map<std::string, int> bySite;
    for (int i = 0; i < gSiteCount; ++i) {
        std::string key;
        for (int j = 2; j < gSites[i].depth; ++j) {
            Dl_info info{};
            char part[320];
            if (dladdr(gSites[i].pcs[j], &info) && info.dli_fname)
                std::snprintf(part, sizeof part, " %s+0x%lx", info.dli_fname,
                              static_cast<unsigned long>(static_cast<char*>(gSites[i].pcs[j]) -
                                                         static_cast<char*>(info.dli_fbase)) - 1);
            else
                std::snprintf(part, sizeof part, " %p", gSites[i].pcs[j]);
            key += part;
        }
        ++bySite[key];
    }
    std::multimap<int, std::string, std::greater<>> ranked;
    for (auto& [key, n] : bySite) ranked.emplace(n, key);
    int shown = 0;
    for (auto& [n, key] : ranked) {
        if (shown++ == 12) break;
        std::fprintf(stderr, "%6d x%s\n", n, key.c_str());
    }
}

}  // namespace

// GCC pairs these replacements with the library's own new and warns on every inlined
// delete; here both sides are malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    Count();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Count();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

void BM_AllocationsPerFrameRising(benchmark::State& state) {
    eng::PlayerOptions options;
    options.seed = 3;
    bench::AutoplayedGame game(options);
    eng::Player& player = *game.player;
    eng::Engine& engine = *game.engine;
    for (int i = 0; i < 3000; ++i) game.Step();
    const bool sites = std::getenv("STACKRISE_ALLOC_SITES") != nullptr;
    long inFrames = 0, inPlayer = 0, frames = 0, framesThatAllocate = 0, worst = 0;
    for (auto _ : state) {
        const long a0 = gAllocations.load();
        player.BeforeFrame();
        const long a1 = gAllocations.load();
        gRecording = sites;
        engine.StepFrame();
        gRecording = false;
        const long a2 = gAllocations.load();
        inPlayer += a1 - a0;
        inFrames += a2 - a1;
        if (a2 > a1) ++framesThatAllocate;
        worst = std::max(worst, a2 - a1);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(inFrames) / static_cast<double>(frames);
    state.counters["frames_allocating"] = static_cast<double>(framesThatAllocate) / static_cast<double>(frames);
    state.counters["worst_frame"] = static_cast<double>(worst);
    state.counters["player_allocs_per_frame"] = static_cast<double>(inPlayer) / static_cast<double>(frames);
    state.counters["games"] = player.gamesPlayed();
    if (sites) PrintSites();
}
BENCHMARK(BM_AllocationsPerFrameRising)->Iterations(bench::Quick() ? 6000 : 30000);

// Drawing a steady game, counted apart from the frame's own step: collecting, sorting,
// laying out texts, batching and the GL calls of a frame at 540 x 960.
void BM_AllocationsPerRenderedFrame(benchmark::State& state) {
    bench::GameRig rig(600);
    // The pictures are baked and the scratch lists grow on the first frames drawn.
    for (int i = 0; i < 120; ++i) {
        rig.Step();
        rig.renderer->Render(*rig.engine().activeScene());
    }
    const bool sites = std::getenv("STACKRISE_ALLOC_SITES") != nullptr;
    long inRender = 0, frames = 0, framesThatAllocate = 0;
    for (auto _ : state) {
        rig.Step();
        const long a0 = gAllocations.load();
        gRecording = sites;
        rig.renderer->Render(*rig.engine().activeScene());
        gRecording = false;
        const long a1 = gAllocations.load();
        rig.renderer->Finish();
        inRender += a1 - a0;
        if (a1 > a0) ++framesThatAllocate;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(inRender) / static_cast<double>(frames);
    state.counters["frames_allocating"] = static_cast<double>(framesThatAllocate) / static_cast<double>(frames);
    if (sites) PrintSites();
}
BENCHMARK(BM_AllocationsPerRenderedFrame)->Iterations(bench::Quick() ? 300 : 1500);

}  // namespace
