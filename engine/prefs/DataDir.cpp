/*
 * Picks the folder from the environment first and the user database last, and only builds the
 * path: nothing here creates the directory.
 */
#include "engine/prefs/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/prefs/PrefsBackend.h"

namespace eng {

std::filesystem::path DefaultDataDir() {
    namespace fs = std::filesystem;
    // The XDG rules say a relative value is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "stackrise";

    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; used as it is, it would give the relative path
    // .local/share/stackrise.
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
    }
    if (!home || !*home)
        throw PrefsError("cannot find a data directory: neither XDG_DATA_HOME nor HOME is set; "
                         "name one with --data-dir");
    return fs::path(home) / ".local" / "share" / "stackrise";
}

}  // namespace eng
