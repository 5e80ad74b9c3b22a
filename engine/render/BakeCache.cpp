// File layout: an 8-byte magic, the key, the payload's length and its checksum (each 8 bytes,
// little-endian), then the payload. The length is checked against the file's, the checksum
// against the bytes, before anything is handed out.
#include "engine/render/BakeCache.h"

#include <pwd.h>
#include <unistd.h>
#if defined(__linux__)
#include <elf.h>
#include <link.h>
#endif

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/ContentFile.h"
#include "engine/core/Log.h"

namespace eng::bake {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::uint8_t, 8> kMagic{'S', 'R', 'B', 'A', 'K', 'E', 0, 1};
constexpr std::size_t kHeader = 32;
// The largest bakes hold 8 MiB of pixels (the atlas at 1024 x 2048, glyphs at 1024 x 8192).
constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ULL, kP2 = 0xC2B2AE3D27D4EB4FULL;

std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

void Store64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

#if defined(__linux__)
// The main program is the first object dl_iterate_phdr reports; its build id note is in one
// of its PT_NOTE segments.
int FindBuildId(dl_phdr_info* info, size_t, void* out) {
    auto& id = *static_cast<std::string*>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const auto* p = reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + ph.p_vaddr);
        const std::uint8_t* end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, p, sizeof note);
            const std::uint8_t* name = p + sizeof note;
            const std::uint8_t* desc = name + ((note.n_namesz + 3) & ~3u);
            if (desc + note.n_descsz > end) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                static const char* hex = "0123456789abcdef";
                for (std::uint32_t k = 0; k < note.n_descsz; ++k) {
                    id += hex[desc[k] >> 4];
                    id += hex[desc[k] & 15];
                }
                return 1;
            }
            p = desc + ((note.n_descsz + 3) & ~3u);
        }
    }
    return 1;  // only the main program counts
}
#endif

std::string MakeBuildId() {
    std::string id;
#if defined(__linux__)
    dl_iterate_phdr(FindBuildId, &id);
    if (!id.empty()) return "gnu:" + id;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto size = fs::file_size(self, ec);
        const auto time = fs::last_write_time(self, ec);
        if (!ec) return "exe:" + std::to_string(size) + ":" + std::to_string(time.time_since_epoch().count());
    }
#endif
#if defined(__EMSCRIPTEN__)
    // The browser's cache folder lives in the page's memory and starts with only what the
    // build shipped in it, baked by that same build's tool; nothing older can be found there.
    return "web";
#endif
    // Nothing names this build: a key that changes with every launch bakes every time.
    return "none:" + std::to_string(getpid()) + ":" + std::to_string(std::rand());
}

}  // namespace

fs::path DefaultCacheDir() {
    // As with the data folder, a relative XDG value is to be ignored.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "stackrise";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
    }
    if (!home || !*home) return {};
    return fs::path(home) / ".cache" / "stackrise";
}

const std::string& BuildId() {
    static const std::string id = MakeBuildId();
    return id;
}

std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
    // Four independent lanes keep the multiplier busy; each step is a bijection of its lane,
    // so any one changed word changes the result.
    std::uint64_t lane[4] = {kP1, kP2, ~kP1, ~kP2};
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 32; p += 32, n -= 32)
        for (int k = 0; k < 4; ++k) lane[k] = std::rotl((lane[k] ^ Load64(p + 8 * k)) * kP1, 29) * kP2;
    std::uint64_t h = Mix(bytes.size());
    for (std::uint64_t l : lane) h = Mix(h ^ l) * kP1;
    for (; n >= 8; p += 8, n -= 8) h = Mix(h ^ Load64(p));
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < n; ++i) tail |= std::uint64_t(p[i]) << (8 * i);
    return Mix(h ^ tail ^ (std::uint64_t(n) << 59));
}

KeyHasher& KeyHasher::Add(std::string_view text) {
    // The length goes in first, so ("ab", "c") and ("a", "bc") differ.
    Add(static_cast<std::int64_t>(text.size()));
    h_ = Mix(h_ ^ Checksum({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    return *this;
}

KeyHasher& KeyHasher::Add(std::int64_t number) {
    h_ = Mix((h_ ^ static_cast<std::uint64_t>(number)) * kP2);
    return *this;
}

std::optional<std::vector<std::uint8_t>> Read(const fs::path& file, std::uint64_t key) {
    // Anything but a regular file (a pipe would block the start, a device never end) is no
    // cache at all, so it is passed over without a word, as a missing one is.
    ContentFile in(file, kMaxFileBytes);
    if (in.fault() == ContentFile::Fault::TooLarge) {
        Log::Info("bake cache: " + file.string() + " is too large to be a bake file; baking again");
        return std::nullopt;
    }
    if (in.fault() != ContentFile::Fault::None) return std::nullopt;
    const std::size_t size = in.size();
    std::array<std::uint8_t, kHeader> head{};
    if (size < kHeader || !in.Read(head.data(), kHeader)) {
        Log::Info("bake cache: " + file.string() + " is cut short; baking again");
        return std::nullopt;
    }
    if (!std::equal(kMagic.begin(), kMagic.end(), head.begin())) {
        Log::Info("bake cache: " + file.string() + " is not a bake file; baking again");
        return std::nullopt;
    }
    if (Load64(&head[8]) != key) {
        Log::Info("bake cache: " + file.string() + " was made from other content; baking again");
        return std::nullopt;
    }
    const std::uint64_t length = Load64(&head[16]);
    if (length != std::uint64_t(size) - kHeader) {
        Log::Info("bake cache: " + file.string() + " has the wrong length; baking again");
        return std::nullopt;
    }
    std::vector<std::uint8_t> payload(length);
    if (!in.Read(payload.data(), payload.size()) || Checksum(payload) != Load64(&head[24])) {
        Log::Info("bake cache: " + file.string() + " is damaged; baking again");
        return std::nullopt;
    }
    return payload;
}

bool Write(const fs::path& file, std::uint64_t key, std::span<const std::uint8_t> payload) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const fs::path temp = file.string() + ".tmp" + std::to_string(getpid());
    std::array<std::uint8_t, kHeader> head{};
    std::copy(kMagic.begin(), kMagic.end(), head.begin());
    Store64(&head[8], key);
    Store64(&head[16], payload.size());
    Store64(&head[24], Checksum(payload));
    bool ok = false;
    {
        // Whatever was left at that name (a pipe would block the open) goes first.
        fs::remove(temp, ec);
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        ok = out && out.write(reinterpret_cast<const char*>(head.data()), kHeader) &&
             out.write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
        out.close();
        ok = ok && !out.fail();
    }
    if (ok) {
        fs::rename(temp, file, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp, ec);
        Log::Info("bake cache: cannot write " + file.string() + "; the next start bakes again");
    }
    return ok;
}

void Writer::U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Writer::F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }

void Writer::Text(std::string_view s) {
    U32(static_cast<std::uint32_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::Bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

std::uint32_t Reader::U32() {
    const auto b = Bytes(4);
    if (b.empty()) return 0;
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

float Reader::F32() { return std::bit_cast<float>(U32()); }

std::string Reader::Text() {
    const auto b = Bytes(U32());
    return std::string(b.begin(), b.end());
}

std::span<const std::uint8_t> Reader::Bytes(std::size_t n) {
    if (failed_ || n > in_.size() - at_) {
        failed_ = true;
        return {};
    }
    const auto b = in_.subspan(at_, n);
    at_ += n;
    return b;
}

}  // namespace eng::bake
