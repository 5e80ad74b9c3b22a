// Reading the files the games ship as data (shapes, course levels and chunks) and the files
// the bake cache keeps. Only a regular file is read, and only up to a size limit: a named pipe
// would block the start for ever, a device such as /dev/zero would never end. The check looks
// at the file before opening it and again at what was opened, which is opened without
// waiting, so nothing put in the file's place in between can block either.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace eng {

// Far above any file the games ship (the largest is a few tens of KB).
inline constexpr std::size_t kMaxContentFileBytes = std::size_t(1) << 20;

class ContentFile {
public:
    enum class Fault { None, Missing, NotRegular, TooLarge, Unreadable };

    ContentFile(const std::filesystem::path& file, std::size_t maxBytes);
    ~ContentFile();
    ContentFile(const ContentFile&) = delete;
    ContentFile& operator=(const ContentFile&) = delete;

    Fault fault() const { return fault_; }
    // Why it cannot be read, to follow "<file>: " in a message ("is not a regular file (a
    // named pipe)"); empty when it can.
    const std::string& reason() const { return reason_; }
    // The size the file had when opened.
    std::size_t size() const { return size_; }

    // The next n bytes, exactly; false (and fault() Unreadable) when fewer are there.
    bool Read(void* into, std::size_t n);
    // The rest of the file, at most the limit given when opened; a file that grew past it since
    // it was opened sets fault() TooLarge.
    bool ReadRest(std::string& into);

private:
    void Open(const std::filesystem::path& file);
    void Refuse(Fault fault, std::string reason);

    int fd_ = -1;
    std::size_t size_ = 0;
    std::size_t maxBytes_ = 0;
    std::size_t read_ = 0;
    Fault fault_ = Fault::None;
    std::string reason_;
};

// The whole of a content file the game cannot do without. Throws std::runtime_error with one
// line, "<file>: <reason>", when it is missing, not a regular file, too large or unreadable.
std::string ReadContentFile(const std::filesystem::path& file, std::size_t maxBytes = kMaxContentFileBytes);

}  // namespace eng
