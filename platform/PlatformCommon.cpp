/*
 * Free functions for time, language and diagnostic lines; they keep no state except the clock's
 * starting point.
 */
#include "platform/PlatformCommon.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/SystemText.h"

namespace plat::detail {

double MonotonicSeconds() {
    using Clock = std::chrono::steady_clock;
    // Fixed at the first call, which therefore returns about zero; later calls count from there.
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void SleepSeconds(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string PreferredLanguage() {
    // Reads the environment's locale; needs no SDL subsystem.
    SDL_Locale* locales = SDL_GetPreferredLocales();
    std::string code = "en";
    if (locales) {
        // The code is copied into a string before the list is freed. An empty list leaves "en".
        if (locales[0].language) code = LanguageCode(locales[0].language);
        SDL_free(locales);
    }
    return code;
}

void Say(const PlatformConfig& config, const std::string& line) {
    if (config.log) config.log(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
}

bool NoteUrl(const PlatformConfig& config, const std::string& url) {
    // A refused address is logged too, but returns false.
    if (!IsOpenableUrl(url)) {
        Say(config, "cannot open url, not a web or store address: \"" + url + "\"");
        return false;
    }
    Say(config, "open url: " + url);
    return true;
}

}  // namespace plat::detail
