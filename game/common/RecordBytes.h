// The byte form the games' saved records share: little-endian numbers, one-byte flags and
// short strings, closed by a checksum over everything before it, and the range complaints a
// reader gives when a value cannot be played on.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace recordbytes {

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) { out_.clear(); }
    void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(int v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Raw(const char* p, std::size_t n) { out_.append(p, n); }
    std::string& bytes() { return out_; }

private:
    std::string& out_;
};

// Reads what Writer wrote; past the end every read fails and stays failed.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return in_.size() - at_; }

    std::uint8_t U8() {
        if (at_ >= in_.size()) {
            ok_ = false;
            return 0;
        }
        return static_cast<std::uint8_t>(in_[at_++]);
    }
    // A flag is 0 or 1; anything else is damage.
    bool Bool() {
        const std::uint8_t v = U8();
        if (v > 1) badFlag_ = true;
        return v == 1;
    }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(U8()) << (8 * i);
        return v;
    }
    int I32() { return static_cast<int>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    std::uint64_t U64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(U8()) << (8 * i);
        return v;
    }
    std::string Str() {
        const std::size_t n = U8();
        if (left() < n) {
            ok_ = false;
            return {};
        }
        std::string s(in_.substr(at_, n));
        at_ += n;
        return s;
    }
    bool badFlag() const { return badFlag_; }

private:
    std::string_view in_;
    std::size_t at_ = 0;
    bool ok_ = true;
    bool badFlag_ = false;
};

// FNV-1a: a record cut short or with a flipped byte is caught before any value is believed.
inline std::uint32_t Checksum(std::string_view body) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : body) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Checks a record's frame: its four-byte magic at the front and the checksum closing it.
// Empty when they hold, with fields set to the bytes between them; else the complaint.
inline std::string OpenRecord(std::string_view bytes, const char (&magic)[4], std::string_view& fields) {
    if (bytes.size() < sizeof magic + 4) return "it is " + std::to_string(bytes.size()) + " bytes, too short for a game";
    if (bytes.compare(0, sizeof magic, std::string_view(magic, sizeof magic)) != 0) return "it does not begin as a saved game";
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    Reader tail(bytes.substr(bytes.size() - 4));
    if (tail.U32() != Checksum(body)) return "its checksum does not match: the data is damaged";
    fields = body.substr(sizeof magic);
    return {};
}

// Empty when lo <= v <= hi, else the complaint.
inline std::string Outside(const char* what, long long v, long long lo, long long hi) {
    if (v >= lo && v <= hi) return {};
    return std::string("its ") + what + " " + std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
           std::to_string(hi);
}

inline std::string OutsideF(const char* what, float v, float lo, float hi) {
    if (std::isfinite(v) && v >= lo && v <= hi) return {};
    char buf[160];
    std::snprintf(buf, sizeof buf, "its %s %g is outside %g to %g", what, static_cast<double>(v), static_cast<double>(lo),
                  static_cast<double>(hi));
    return buf;
}

}  // namespace recordbytes
