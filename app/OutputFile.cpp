/*
 * Compares paths by the file they name rather than by spelling, and uses that to tell whether an
 * output would land on a file kept in the data folder.
 */
#include "app/OutputFile.h"

#include "engine/prefs/DataDirLock.h"
#include "engine/prefs/SqlitePrefsBackend.h"
#include "engine/services/GameServices.h"

namespace app {

namespace fs = std::filesystem;

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && pa == pb;
}

bool KeptInDataFolder(const fs::path& file, const fs::path& dataDir) {
    // The folder is compared the same way, so a link to the data folder counts as the folder
    // itself.
    if (dataDir.empty() || !SameFile(fs::absolute(file).parent_path(), dataDir)) return false;
    const std::string name = file.filename().string();
    const std::string store = eng::SqlitePrefsBackend::kFileName, lock = eng::DataDirLock::kFileName;
    // prefs.db, prefs.db-wal, prefs.db-shm, prefs.db-journal, prefs.db.corrupt-<time>...
    return name.starts_with(store) || name == lock || name == eng::GameServices::kAnalyticsFile;
}

}  // namespace app
