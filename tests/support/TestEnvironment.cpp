// The test binary's own environment, whichever way it is started (ctest, by hand, from an
// editor): no sound device is opened, the software rasteriser draws on one thread so that
// drawing tests do not compete with one another for the machine's cores, and leak checks are
// left to the sanitizer soak, which asks for them. Variables already set win.
#include <cstdlib>

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

const bool kEnvironmentSet = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "1", 0);
    return true;
}();

}  // namespace
