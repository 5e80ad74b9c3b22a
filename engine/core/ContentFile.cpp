/*
 * Reads a file through one descriptor under a byte limit. The constructor looks at the file, opens
 * it and checks it again. Each failure goes through Refuse, which stores the fault and closes the
 * descriptor, so later reads return false at once and the first reason stays. Read and ReadRest
 * share the descriptor and the count read_, so a caller can take a header with one and the
 * remainder with the other.
 */
#include "engine/core/ContentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace eng {

namespace {

// Symbolic links need no case: stat and fstat report on what a link points to.
const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string TooLargeReason(std::size_t limit) {
    return "is larger than the " + std::to_string(limit) + " bytes such a file may hold";
}

}  // namespace

ContentFile::ContentFile(const std::filesystem::path& file, std::size_t maxBytes) : maxBytes_(maxBytes) { Open(file); }

void ContentFile::Open(const std::filesystem::path& file) {
    // Looked at before opening: opening a device can act on it.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        // Copied at once, since building the reason may change errno.
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR || err == EACCES)
            Refuse(Fault::Missing, "cannot be read (missing file or no permission)");
        else
            Refuse(Fault::Unreadable, std::string("cannot be read (") + std::strerror(err) + ")");
        return;
    }
    if (!S_ISREG(st.st_mode)) return Refuse(Fault::NotRegular, std::string("is not a regular file (") + KindOf(st.st_mode) + ")");
    do {
        // O_NOCTTY keeps a terminal from becoming the process's controlling one, and O_CLOEXEC
        // keeps programs started later from inheriting the descriptor.
        fd_ = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        const int err = errno;
        if (err == ENOENT || err == EACCES) return Refuse(Fault::Missing, "cannot be read (missing file or no permission)");
        return Refuse(Fault::Unreadable, std::string("cannot be read (") + std::strerror(err) + ")");
    }
    // What was opened may have been put there after the look.
    if (::fstat(fd_, &st) != 0) return Refuse(Fault::Unreadable, std::string("cannot be read (") + std::strerror(errno) + ")");
    if (!S_ISREG(st.st_mode)) return Refuse(Fault::NotRegular, std::string("is not a regular file (") + KindOf(st.st_mode) + ")");
    // A size equal to the limit passes: with a limit of 100, 100 bytes open and 101 are refused.
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes_)
        return Refuse(Fault::TooLarge, TooLargeReason(maxBytes_));
    size_ = static_cast<std::size_t>(st.st_size);
}

ContentFile::~ContentFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Setting fd_ to -1 keeps the destructor from closing the same number again, when it may belong to
// another file.
void ContentFile::Refuse(Fault fault, std::string reason) {
    fault_ = fault;
    reason_ = std::move(reason);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Loops because read may hand over fewer bytes than asked. After a failure, into may hold the part
// that did arrive.
bool ContentFile::Read(void* into, std::size_t n) {
    if (fault_ != Fault::None) return false;
    auto* out = static_cast<char*>(into);
    while (n > 0) {
        const ssize_t got = ::read(fd_, out, n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            Refuse(Fault::Unreadable, std::string("reading failed (") + std::strerror(errno) + ")");
            return false;
        }
        if (got == 0) {
            Refuse(Fault::Unreadable, "reading failed (the file is shorter than it was)");
            return false;
        }
        out += got;
        n -= static_cast<std::size_t>(got);
        read_ += static_cast<std::size_t>(got);
    }
    return true;
}

bool ContentFile::ReadRest(std::string& into) {
    if (fault_ != Fault::None) return false;
    into.clear();
    // Without the test, a file that grew would wrap the subtraction: size_ 100 and read_ 120 would
    // ask for a huge reserve.
    into.reserve(size_ > read_ ? size_ - read_ : 0);
    char piece[16384];
    for (;;) {
        const ssize_t got = ::read(fd_, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            Refuse(Fault::Unreadable, std::string("reading failed (") + std::strerror(errno) + ")");
            return false;
        }
        if (got == 0) return true;
        // Bytes taken by Read count too: with a limit of 100 and 40 already read, at most 60 more
        // are accepted.
        read_ += static_cast<std::size_t>(got);
        // The file may have grown since it was opened.
        if (read_ > maxBytes_) {
            Refuse(Fault::TooLarge, TooLargeReason(maxBytes_));
            into.clear();
            return false;
        }
        into.append(piece, static_cast<std::size_t>(got));
    }
}

// A fault found while opening surfaces here as well, since ReadRest then returns false and keeps
// the reason. An empty file gives an empty string, not an exception.
std::string ReadContentFile(const std::filesystem::path& file, std::size_t maxBytes) {
    ContentFile in(file, maxBytes);
    std::string text;
    if (!in.ReadRest(text)) throw std::runtime_error(file.string() + ": " + in.reason());
    return text;
}

}  // namespace eng
