// Files that keep what a start bakes (the sprite atlas, the glyph pages) from one launch to the
// next, so a warm start reads them instead of drawing. Each file carries the key of what made
// it and a checksum of its payload: a file that is damaged, cut short or made from something
// else reads as missing and is baked again. Writes go to a temporary file renamed over the old
// one, so a reader never sees half a file. Nothing here ever fails a start: a folder that cannot
// be written only costs the next start its bake (one info line in the log).
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::bake {

// $XDG_CACHE_HOME/stackrise, else $HOME/.cache/stackrise; empty when there is no home.
std::filesystem::path DefaultCacheDir();

// Identifies the running program's code: its GNU build id, else its file's size and time.
// Part of every key, so pictures drawn by other code are never taken from the cache.
const std::string& BuildId();

// A 64-bit hash of bytes, fast enough to check a few megabytes at every start.
std::uint64_t Checksum(std::span<const std::uint8_t> bytes);

// Builds a key from the things that made a bake; the order of Add calls matters.
class KeyHasher {
public:
    KeyHasher& Add(std::string_view text);
    KeyHasher& Add(std::int64_t number);
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0x6a09e667f3bcc909ULL;
};

// The payload of file when it was written with key and is whole; nullopt otherwise.
std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& file, std::uint64_t key);
// Writes payload under key, creating the folder; false (and an info line) when it cannot.
bool Write(const std::filesystem::path& file, std::uint64_t key, std::span<const std::uint8_t> payload);

// Little-endian fields into a payload.
class Writer {
public:
    void U32(std::uint32_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v);
    void Text(std::string_view s);
    void Bytes(std::span<const std::uint8_t> b);
    std::vector<std::uint8_t>& bytes() { return out_; }

private:
    std::vector<std::uint8_t> out_;
};

// Reads what Writer wrote. Reading past the end sets failed() and yields zeros, so a parser
// reads on and checks once at the end (the checksum makes that rare; a bug in a reader or a
// format change under the same key is what it guards).
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32();
    std::string Text();
    // The next n bytes, or an empty span when fewer are left.
    std::span<const std::uint8_t> Bytes(std::size_t n);
    bool failed() const { return failed_; }
    bool atEnd() const { return at_ == in_.size(); }

private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace eng::bake
