/*
 * Forwards the clock, sleeping, language and address calls to the shared platform helpers, and
 * keeps its own copy of the configuration so that address notes reach its log.
 */
#include "platform/HeadlessPlatform.h"

#include "platform/PlatformCommon.h"

namespace plat {

HeadlessPlatform::HeadlessPlatform(const PlatformConfig& config) : config_(config) {}

double HeadlessPlatform::Now() const { return detail::MonotonicSeconds(); }
void HeadlessPlatform::Sleep(double seconds) { detail::SleepSeconds(seconds); }
std::string HeadlessPlatform::SystemLanguage() const { return detail::PreferredLanguage(); }
bool HeadlessPlatform::OpenUrl(const std::string& url) { return detail::NoteUrl(config_, url); }

}  // namespace plat
