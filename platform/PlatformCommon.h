// What the desktop and the headless platforms share: the clock, sleeping, the system's
// language, and where their diagnostic lines go.
#pragma once
#include <string>

#include "platform/Platform.h"

namespace plat::detail {

double MonotonicSeconds();
void SleepSeconds(double seconds);
// The first preferred language of the system, "en" when it names none.
std::string PreferredLanguage();
void Say(const PlatformConfig& config, const std::string& line);
// Headless runs open nothing: they note the address and report success.
bool NoteUrl(const PlatformConfig& config, const std::string& url);

}  // namespace plat::detail
