// One running copy of the game per data folder. Two copies on one folder each read the store
// once and then overwrite each other's higher bests, so the second copy is refused. The hold
// is an advisory lock (flock) on a file in the folder: the system drops it when the holder
// closes it or dies, so a killed game never leaves the folder locked.
#pragma once
#include <filesystem>

#include "engine/prefs/PrefsBackend.h"

namespace eng {

// The folder is held by another store, in this process or another one.
class DataDirInUse : public PrefsError {
public:
    using PrefsError::PrefsError;
};

class DataDirLock {
public:
    static constexpr const char* kFileName = "prefs.lock";

    // Holds dataDir (which must exist) until destroyed. Throws DataDirInUse when it is held
    // already, PrefsError naming the lock file when that cannot be made or locked.
    explicit DataDirLock(const std::filesystem::path& dataDir);
    ~DataDirLock();
    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace eng
