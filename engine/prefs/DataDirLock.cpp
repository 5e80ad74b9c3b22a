/*
 * Holds an exclusive flock by keeping its descriptor open for the object's life; -1 means nothing
 * is held, as in a lock that the move constructor has emptied.
 */
#include "engine/prefs/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace eng {

DataDirLock::DataDirLock(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / kFileName;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw PrefsError("cannot create lock file \"" + file.string() + "\": " + std::strerror(errno));
    int rc;
    do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) return;
    // Saved first because close may overwrite errno.
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK)
        throw DataDirInUse("the game is already running with data folder \"" + dataDir.string() +
                           "\"; close it first or name another folder with --data-dir");
    throw PrefsError("cannot lock \"" + file.string() + "\": " + std::strerror(err));
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    // The swap hands this object's old hold to other, so that folder stays locked until other lets
    // go of it.
    std::swap(fd_, other.fd_);
    return *this;
}

}  // namespace eng
