// The yardstick of the start-up and idle figures: an SDL2 + GL program that opens the same
// 540 x 960 window and GL ES 3.0 context as the game, and only clears and presents. With
// --seconds S it goes on at 30 frames per second and reports the CPU it spent per second;
// --width W --height H open a window of that size instead (the memory per window pixel).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "app/ProcessStatus.h"

namespace {

// Runs one straight pass: open a window and context, draw a frame, print its time and memory as
// key=value fields, then optionally repeat that same frame at a fixed pace and print the CPU used.
// The clock is read here during static initialization, before main, so the first-frame time
// includes SDL, window and context creation.
const auto kStart = std::chrono::steady_clock::now();

// Counts CPU time of all the process's threads, not elapsed time, so sleeping adds nothing;
// callers subtract two readings.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 0;
    int width = 540, height = 960;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--width") == 0) width = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--height") == 0) height = std::atoi(argv[i + 1]);
    }
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "empty_gl: --width and --height take a number of pixels above 0\n");
        return 2;
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "empty_gl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "empty_gl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    using ClearColorFn = void (*)(float, float, float, float);
    using ClearFn = void (*)(unsigned int);
    auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
    const unsigned int kColorAndDepth = 0x00004000 | 0x00000100;

    auto frame = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        clearColor(0.19f, 0.3f, 0.47f, 1.0f);
        clear(kColorAndDepth);
        SDL_GL_SwapWindow(window);
    };
    frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStart).count();
    const app::MemoryStatus m = app::ReadMemoryStatus();
    std::printf("first-frame ms=%.1f peak_resident_kb=%ld resident_kb=%ld private_kb=%ld\n", ms, m.peakResidentKb,
                m.residentKb, m.privateKb);
    std::fflush(stdout);

    if (seconds > 0) {
        const int frames = static_cast<int>(seconds * 30);
        const double cpu0 = CpuSeconds();
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            frame();
            next += std::chrono::microseconds(33333);
            std::this_thread::sleep_until(next);
        }
        std::printf("idle cpu_ms_per_s=%.2f frames=%d\n", (CpuSeconds() - cpu0) * 1000.0 / seconds, frames);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
