/*
 * Turns a recorded game into one compact run of bytes and back, and keeps such runs as files.
 * EncodeReplay writes the fields through Writer, and SealReplay puts the header with length and
 * checksum in front; DecodeReplay checks that header first, then takes the fields back through
 * Reader. The payload holds no field names or tags, so the order of the calls is the format: a
 * field added, dropped or moved on one side must change in the same place on the other. Reader
 * keeps its first failure, which lets DecodeReplay read straight on and return either a full
 * replay or one line saying what is wrong.
 */
#include "engine/core/Replay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <system_error>

#include "engine/core/ContentFile.h"
#include "engine/core/LogText.h"

namespace eng {
namespace {

// Exactly eight characters with no closing zero, so sizeof kMagic is the length to write and to
// compare.
constexpr char kMagic[8] = {'S', 'R', 'R', 'E', 'P', 'L', 'A', 'Y'};
// magic, version (2), payload length (4), payload checksum (4)
constexpr std::size_t kHeaderBytes = 8 + 2 + 4 + 4;
// The decoder holds each length and count against limits like these before it copies or loops; a
// replay encoded with more is refused when it is read back.
constexpr std::size_t kMaxText = 256;
constexpr std::size_t kMaxValues = 4096;
constexpr std::size_t kMaxRecords = 64;
constexpr std::size_t kMaxRecordBytes = 1u << 20;
// Bounds for the window sides in pixels; the larger one also sets how far from the window an input
// may lie.
constexpr int kMinSize = 120, kMaxSize = 8192;

// The common reflected CRC-32: the text 123456789 gives 0xCBF43926, and no bytes at all give 0.
// The table is built once, on the first call.
std::uint32_t Crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Eight steps, one for each bit of the index, so the loop below can take a whole byte
            // with one lookup.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Writer {
public:
    void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    // Low byte first whatever the machine's own order, so files move between platforms: 0x0102 in
    // 2 bytes is 02 01. Bits above the given count of bytes are dropped.
    void Fixed(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes AC 02:
    // 300 & 0x7F is 0x2C, plus 0x80, then 300 >> 7 is 2. Values under 128 take one byte, a full
    // 64-bit value ten.
    void Var(std::uint64_t v) {
        while (v >= 0x80) {
            U8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<std::uint8_t>(v));
    }
    // Folds the sign into the lowest bit so small negative numbers stay short too: 0, -1, 1, -2
    // become 0, 1, 2, 3. Cast straight to unsigned, -1 would take ten bytes.
    void Signed(std::int64_t v) { Var((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
    // The length goes first, so the text may hold any byte, zeros included.
    void Text(std::string_view s) {
        Var(s.size());
        out_.append(s);
    }
    std::string& bytes() { return out_; }

private:
    std::string out_;
};

// Reads fields in order; the first failure names the field and every later read fails too.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    bool atEnd() const { return pos_ == in_.size(); }
    // Later reasons are dropped: once one read has failed, what follows is only its consequence.
    void Fail(std::string why) {
        if (problem_.empty()) problem_ = std::move(why);
    }

    // Undoes Writer::Fixed, or returns 0 on failure. pos_ never passes the size, so the
    // subtraction cannot wrap.
    std::uint64_t Fixed(int bytes, const char* field) {
        if (!ok()) return 0;
        if (in_.size() - pos_ < static_cast<std::size_t>(bytes)) return Short(field);
        std::uint64_t v = 0;
        // Without the unsigned char cast, a byte of 0x80 or more could be sign-extended and set
        // all the higher bits of v.
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t(static_cast<unsigned char>(in_[pos_++])) << (8 * i);
        return v;
    }
    // Undoes Writer::Var: AC 02 gives 0x2C + (2 << 7) = 300. The shift runs from 0 to 63, so ten
    // bytes at most are taken; if the tenth still says more follow, the read fails.
    std::uint64_t Var(const char* field) {
        if (!ok()) return 0;
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (pos_ == in_.size()) return Short(field);
            const auto b = static_cast<unsigned char>(in_[pos_++]);
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail(std::string("the ") + field + " is not a number");
        return 0;
    }
    std::int64_t Signed(const char* field) {
        const std::uint64_t v = Var(field);
        // The lowest bit is the sign: 5 gives 2 ^ -1 = -3, and 4 gives 2 ^ 0 = 2. After a failure
        // Var gives 0, and so does this.
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    // A count no larger than most, or a failure naming the field.
    std::size_t Count(const char* field, std::size_t most) {
        // Compared as 64 bits before the cast, so a huge count cannot shrink to a small one where
        // size_t is narrower.
        const std::uint64_t v = Var(field);
        if (ok() && v > most) Fail(std::string("too many ") + field + " (" + std::to_string(v) + ")");
        return ok() ? static_cast<std::size_t>(v) : 0;
    }
    // A signed number within lo..hi, both ends allowed, or a failure and 0. The limits must fit an
    // int, since the cast relies on them.
    int Int(const char* field, std::int64_t lo, std::int64_t hi) {
        const std::int64_t v = Signed(field);
        if (ok() && (v < lo || v > hi))
            Fail(std::string("the ") + field + " " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
                 std::to_string(hi));
        return ok() ? static_cast<int>(v) : 0;
    }
    // The length is held against the limit and then against the bytes left before anything is
    // copied, so a damaged length cannot ask for a huge string.
    std::string Text(const char* field, std::size_t most) {
        const std::uint64_t v = Var(field);
        if (ok() && v > most) Fail(std::string("the ") + field + " is too long (" + std::to_string(v) + " bytes)");
        if (!ok()) return {};
        const auto n = static_cast<std::size_t>(v);
        if (in_.size() - pos_ < n) {
            Short(field);
            return {};
        }
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }

private:
    // Returns 0 so that a number read can fail and leave in one statement.
    std::uint64_t Short(const char* field) {
        Fail(std::string("it ends early, in the ") + field);
        return 0;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::string problem_;
};

using Type = plat::InputEvent::Type;

// The kinds of input a replay may hold; ReadInputs refuses the rest. The head byte has three bits
// for the kind, so a kind added here needs an enum value below 8.
bool Recorded(Type t) {
    return t == Type::PointerDown || t == Type::PointerMove || t == Type::PointerUp || t == Type::Back ||
           t == Type::Resized;
}
// Decides whether coordinates follow in the file. WriteInputs and ReadInputs both ask it, which
// keeps them in step.
bool HasPosition(Type t) { return t == Type::PointerDown || t == Type::PointerMove || t == Type::PointerUp; }

// The nearest grid line, counted in grid steps: at eight steps a pixel, 10.3 is 82.4 and gives 82.
// The product is taken in double so that the scaling adds no rounding of its own.
std::int64_t Fixed8(float v) { return std::llround(static_cast<double>(v) * Replay::kPositionScale); }

// One head byte an input: its kind (3 bits), whether its position is kept whole (1 bit), whether
// a pointer number follows (1 bit; the first finger is 0 and needs none) and how many steps after
// the input before it (3 bits, 7 = a number follows). A position on the eighth-pixel grid (every
// touch a front end reports) is kept as differences from the input before, a finger dragging
// costs about three bytes a step; any other position (a player that aims between) whole.
constexpr int kRawBit = 1 << 3, kPointerBit = 1 << 4, kStepEscape = 7;

// True when going to the grid and back loses nothing: 10.25 is 82 steps and returns as 10.25,
// while 10.3 would return as 10.25 and so has to be kept whole.
bool OnGrid(float v) { return static_cast<double>(Fixed8(v)) / Replay::kPositionScale == static_cast<double>(v); }

// The inputs must be in step order: the gap is unsigned, so an earlier step after a later one
// would wrap to a huge number.
void WriteInputs(Writer& w, const std::vector<ReplayInput>& inputs) {
    w.Var(inputs.size());
    std::uint32_t step = 0;
    std::int64_t x = 0, y = 0;
    for (const ReplayInput& in : inputs) {
        const plat::InputEvent& e = in.event;
        const std::uint32_t gap = in.step - step;
        step = in.step;
        const bool position = HasPosition(e.type);
        // Kinds without a position write no pointer number, and a negative one is written as the
        // first finger, 0.
        const int pointer = position ? std::max(0, e.pointer) : 0;
        const bool raw = position && !(OnGrid(e.x) && OnGrid(e.y));
        // Gaps of 0 to 6 fit the head byte. From 7 on the field holds 7 and the rest follows: a
        // gap of 7 adds the number 0, a gap of 10 adds 3.
        const int gapField = static_cast<int>(std::min<std::uint32_t>(gap, kStepEscape));
        // The parts do not overlap and fill the byte exactly: at their largest they are 224 + 16 +
        // 8 + 7 = 255.
        w.U8(static_cast<std::uint8_t>(static_cast<int>(e.type) | (raw ? kRawBit : 0) | (pointer ? kPointerBit : 0) |
                                       gapField << 5));
        if (gapField == kStepEscape) w.Var(gap - kStepEscape);
        if (pointer) w.Var(static_cast<std::uint64_t>(pointer));
        if (position) {
            const std::int64_t nx = Fixed8(e.x), ny = Fixed8(e.y);
            if (raw) {
                // The float's own bits, so a position between grid lines comes back exactly.
                w.Fixed(std::bit_cast<std::uint32_t>(e.x), 4);
                w.Fixed(std::bit_cast<std::uint32_t>(e.y), 4);
            } else {
                w.Signed(nx - x);
                w.Signed(ny - y);
            }
            // Moved on after a whole position as well, because the next difference counts from its
            // rounded value: after 10.3 (82), a touch at 11 (88) is written as 6. ReadInputs has
            // to do the same or later touches would drift.
            x = nx;
            y = ny;
        } else if (e.type == Type::Resized) {
            w.Var(static_cast<std::uint64_t>(e.width));
            w.Var(static_cast<std::uint64_t>(e.height));
        }
    }
}

// Mirrors WriteInputs field by field: head byte, rest of the gap, pointer number, then position or
// size. After a failure the entry being read may be nonsense, but DecodeReplay then throws the
// whole replay away.
void ReadInputs(Reader& r, Replay& out) {
    const std::size_t n = r.Count("inputs", Replay::kMaxInputs);
    // Count has already limited n, so a damaged count cannot reserve without bound; after a
    // failure n is 0 and the loop does not run.
    out.inputs.reserve(n);
    std::uint64_t step = 0;
    std::int64_t x = 0, y = 0;
    // 8192 * 64 = 524288 pixels either side of zero: room for a drag that leaves the window, yet
    // small enough for the sums below.
    constexpr float kFar = static_cast<float>(kMaxSize) * 64;
    for (std::size_t i = 0; i < n && r.ok(); ++i) {
        const std::string which = "input " + std::to_string(i + 1);
        ReplayInput in;
        const auto head = static_cast<int>(r.Fixed(1, "inputs"));
        const int type = head & 7, gapField = head >> 5;
        const bool raw = head & kRawBit, hasPointer = head & kPointerBit;
        step += static_cast<std::uint64_t>(gapField);
        // Capped before it is added, so the sum cannot wrap round to a small step; a capped value
        // still reaches kMaxSteps and fails the next check.
        if (gapField == kStepEscape) step += std::min<std::uint64_t>(r.Var("input step"), Replay::kMaxSteps);
        if (r.ok() && step >= Replay::kMaxSteps)
            r.Fail(which + " lands on step " + std::to_string(step) + ", past the longest game");
        if (r.ok() && !Recorded(static_cast<Type>(type)))
            r.Fail(which + " is of an unknown kind (" + std::to_string(type) + ")");
        in.step = static_cast<std::uint32_t>(step);
        in.event.type = static_cast<Type>(type);
        if (hasPointer) in.event.pointer = static_cast<int>(r.Count("pointer ids", 255));
        // WriteInputs sets neither bit on a kind without a position, so one found here means the
        // bytes are not what it wrote.
        if (r.ok() && (hasPointer || raw) && !HasPosition(in.event.type))
            r.Fail(which + " has a pointer but no position");
        if (HasPosition(in.event.type)) {
            if (raw) {
                in.event.x = std::bit_cast<float>(static_cast<std::uint32_t>(r.Fixed(4, "input position")));
                in.event.y = std::bit_cast<float>(static_cast<std::uint32_t>(r.Fixed(4, "input position")));
                // Written as "not within" because a NaN fails both comparisons; asking whether it
                // is greater than kFar would let it through.
                if (r.ok() && !(std::fabs(in.event.x) <= kFar && std::fabs(in.event.y) <= kFar))
                    r.Fail(which + " is far outside any window");
                // llround has no defined result for a NaN or an infinity, so only a checked
                // position is converted.
                if (r.ok()) {
                    x = Fixed8(in.event.x);
                    y = Fixed8(in.event.y);
                }
            } else {
                // Each difference is bounded before it is added, so no sum can overflow.
                constexpr std::int64_t kFarEighths = std::int64_t(kFar) * 8;
                // The two reads are separate initialisers, which run left to right, so x is taken
                // before y; as arguments of one call their order would not be fixed.
                const std::int64_t dx = r.Signed("input position"), dy = r.Signed("input position");
                auto within = [](std::int64_t v, std::int64_t most) { return v >= -most && v <= most; };
                // One move may cross the whole allowed width, from -kFarEighths to +kFarEighths,
                // hence twice the limit for a difference and once for the place it leads to.
                if (r.ok() && !(within(dx, 2 * kFarEighths) && within(dy, 2 * kFarEighths) &&
                                within(x + dx, kFarEighths) && within(y + dy, kFarEighths)))
                    r.Fail(which + " is far outside any window");
                x += r.ok() ? dx : 0;
                y += r.ok() ? dy : 0;
                in.event.x = static_cast<float>(static_cast<double>(x) / Replay::kPositionScale);
                in.event.y = static_cast<float>(static_cast<double>(y) / Replay::kPositionScale);
            }
        } else if (in.event.type == Type::Resized) {
            in.event.width = static_cast<int>(r.Count("resize widths", kMaxSize));
            in.event.height = static_cast<int>(r.Count("resize heights", kMaxSize));
        }
        out.inputs.push_back(in);
    }
}

}  // namespace

// Puts a position on the grid the file uses, 10.3 to 10.25 at eight steps a pixel, so that
// WriteInputs can keep it as a short difference and it reads back unchanged.
float ReplayPosition(float v) {
    return static_cast<float>(static_cast<double>(Fixed8(v)) / Replay::kPositionScale);
}

std::string EncodeReplay(const Replay& replay) {
    Writer w;
    w.Text(replay.build);
    w.Text(replay.scene);
    w.Text(replay.mode);
    w.Signed(replay.width);
    w.Signed(replay.height);
    w.Text(replay.language);
    w.Fixed(replay.seed, 8);
    for (std::uint64_t s : replay.random) w.Fixed(s, 8);
    for (std::uint64_t s : replay.cosmetic) w.Fixed(s, 8);
    // Clock and pointer values go as their raw bits, so they come back exactly, without the
    // rounding a decimal text could bring.
    w.Fixed(std::bit_cast<std::uint64_t>(replay.time), 8);
    w.Signed(replay.frameCount);
    w.Fixed(std::bit_cast<std::uint32_t>(replay.deltaTime), 4);
    w.Fixed(std::bit_cast<std::uint64_t>(replay.realSinceStart), 8);
    w.Fixed(std::bit_cast<std::uint32_t>(replay.pointerX), 4);
    w.Fixed(std::bit_cast<std::uint32_t>(replay.pointerY), 4);
    // Bit 0 is held, bit 1 is on a control, so both together give 3; DecodeReplay refuses a larger
    // value.
    w.U8(static_cast<std::uint8_t>((replay.pointerHeld ? 1 : 0) | (replay.pointerOnControl ? 2 : 0)));
    w.U8(static_cast<std::uint8_t>((replay.servicesOffline ? 1 : 0) | (replay.servicesSignedIn ? 2 : 0)));
    w.Var(replay.values.size());
    // Written in the order given. DecodeReplay wants the keys strictly rising, so the list must be
    // sorted and hold no key twice.
    for (const auto& [key, value] : replay.values) {
        w.Text(key);
        w.Signed(value);
    }
    w.Var(replay.records.size());
    for (const ReplayRecord& rec : replay.records) {
        w.Text(rec.slot);
        w.Signed(rec.version);
        w.Text(rec.data);
    }
    WriteInputs(w, replay.inputs);
    w.Var(replay.stills.size());
    std::uint32_t stillStep = 0;
    for (const ReplayStill& st : replay.stills) {
        // Counted from the start of the stretch before, not from its end: stretches at step 100
        // for 20 frames and step 150 for 5 are written 100, 20, 50, 5. They must be in step order,
        // as the difference is unsigned.
        w.Var(st.step - stillStep);
        w.Var(st.frames);
        stillStep = st.step;
    }
    w.Signed(replay.firstStep);
    w.Signed(replay.endStep);
    w.Signed(replay.score);
    w.Text(replay.result);

    return SealReplay(w.bytes());
}

// Length and checksum cover the payload only, not the header itself.
std::string SealReplay(std::string_view payload) {
    Writer file;
    file.bytes().append(kMagic, sizeof kMagic);
    file.Fixed(Replay::kFormatVersion, 2);
    file.Fixed(payload.size(), 4);
    file.Fixed(Crc32(payload), 4);
    file.bytes() += payload;
    // bytes() returns a reference to a member, so without the move the whole file would be copied.
    return std::move(file.bytes());
}

// Settles what kind of file this is, its size, version, length and checksum before it looks at a
// field. A matching checksum shows only that the payload is as it was sealed, so the fields still
// go through their own checks.
ReplayRead DecodeReplay(std::string_view bytes) {
    ReplayRead read;
    if (bytes.size() < sizeof kMagic || bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic)) {
        read.problem = "not a replay file";
        return read;
    }
    if (bytes.size() > Replay::kMaxBytes) {
        read.problem = "too large for a replay (" + std::to_string(bytes.size()) + " bytes)";
        return read;
    }
    Reader head(bytes.substr(sizeof kMagic));
    const auto version = static_cast<std::uint16_t>(head.Fixed(2, "header"));
    const std::uint64_t length = head.Fixed(4, "header");
    const auto checksum = static_cast<std::uint32_t>(head.Fixed(4, "header"));
    if (!head.ok()) {
        read.problem = head.problem();
        return read;
    }
    // Asked before the length and the checksum, so a file from a later format is reported as that
    // and not as damage.
    if (version == 0 || version > Replay::kFormatVersion) {
        read.problem = "made by a newer version (format " + std::to_string(version) + ", this build reads up to " +
                       std::to_string(Replay::kFormatVersion) + ")";
        return read;
    }
    // Cannot throw: the header reads above succeeded, so at least kHeaderBytes bytes are there.
    const std::string_view payload = bytes.substr(kHeaderBytes);
    if (payload.size() != length) {
        read.problem = payload.size() < length ? "damaged: it ends early" : "damaged: bytes follow its end";
        return read;
    }
    if (Crc32(payload) != checksum) {
        read.problem = "damaged: the checksum does not match";
        return read;
    }

    // No read below needs its own test: after a failure the rest return zeros and empty texts, the
    // loops stop, and the first problem is reported at the end.
    Reader r(payload);
    Replay out;
    out.build = r.Text("build", kMaxText);
    out.scene = r.Text("scene", kMaxText);
    out.mode = r.Text("mode", kMaxText);
    out.width = r.Int("window width", kMinSize, kMaxSize);
    out.height = r.Int("window height", kMinSize, kMaxSize);
    out.language = r.Text("language", 16);
    out.seed = r.Fixed(8, "seed");
    for (std::uint64_t& s : out.random) s = r.Fixed(8, "random state");
    for (std::uint64_t& s : out.cosmetic) s = r.Fixed(8, "random state");
    if (r.ok() && out.random == std::array<std::uint64_t, 4>{}) r.Fail("the random state is all zero");
    out.time = std::bit_cast<double>(r.Fixed(8, "clock"));
    out.frameCount = r.Int("frame count", 0, std::numeric_limits<std::int32_t>::max());
    out.deltaTime = std::bit_cast<float>(static_cast<std::uint32_t>(r.Fixed(4, "clock")));
    out.realSinceStart = std::bit_cast<double>(r.Fixed(8, "clock"));
    if (r.ok() && !(std::isfinite(out.time) && out.time >= 0 && std::isfinite(out.realSinceStart) &&
                    std::isfinite(out.deltaTime) && out.deltaTime >= 0))
        r.Fail("the clock is not a time");
    out.pointerX = std::bit_cast<float>(static_cast<std::uint32_t>(r.Fixed(4, "pointer")));
    out.pointerY = std::bit_cast<float>(static_cast<std::uint32_t>(r.Fixed(4, "pointer")));
    if (r.ok() && !(std::isfinite(out.pointerX) && std::isfinite(out.pointerY)))
        r.Fail("the pointer is not a position");
    const auto flags = r.Fixed(1, "pointer");
    // Only the two low bits have a meaning; any other is refused rather than silently ignored.
    if (r.ok() && flags > 3) r.Fail("the pointer's flags are unknown (" + std::to_string(flags) + ")");
    out.pointerHeld = flags & 1;
    out.pointerOnControl = flags & 2;
    const auto services = r.Fixed(1, "services");
    if (r.ok() && services > 3) r.Fail("the services' flags are unknown (" + std::to_string(services) + ")");
    out.servicesOffline = services & 1;
    out.servicesSignedIn = services & 2;
    const std::size_t values = r.Count("stored values", kMaxValues);
    for (std::size_t i = 0; i < values && r.ok(); ++i) {
        std::string key = r.Text("stored key", kMaxText);
        const int value = r.Int("stored value", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        // One comparison catches both cases, b then a and a then a. It must come before the
        // emplace_back, which moves the key away.
        if (r.ok() && !out.values.empty() && key <= out.values.back().first)
            r.Fail("the stored key " + QuoteLogText(key) + " is out of order or twice");
        out.values.emplace_back(std::move(key), value);
    }
    const std::size_t records = r.Count("saved games", kMaxRecords);
    for (std::size_t i = 0; i < records && r.ok(); ++i) {
        ReplayRecord rec;
        rec.slot = r.Text("saved-game slot", kMaxText);
        rec.version = r.Int("saved-game version", 0, std::numeric_limits<int>::max());
        rec.data = r.Text("saved game", kMaxRecordBytes);
        out.records.push_back(std::move(rec));
    }
    ReadInputs(r, out);
    const std::size_t stills = r.Count("still stretches", Replay::kMaxInputs);
    std::uint64_t stillStep = 0;
    for (std::size_t i = 0; i < stills && r.ok(); ++i) {
        stillStep += std::min<std::uint64_t>(r.Var("still step"), Replay::kMaxSteps);
        const std::uint64_t frames = r.Var("still frames");
        if (r.ok() && (frames == 0 || stillStep + frames > Replay::kMaxSteps))
            r.Fail("still stretch " + std::to_string(i + 1) + " passes " + std::to_string(frames) + " frames at step " +
                   std::to_string(stillStep));
        out.stills.push_back({static_cast<std::uint32_t>(stillStep), static_cast<std::uint32_t>(frames)});
    }
    out.firstStep = static_cast<std::uint32_t>(r.Int("first step", 0, Replay::kMaxSteps));
    out.endStep = static_cast<std::uint32_t>(r.Int("end step", 0, Replay::kMaxSteps));
    if (r.ok() && out.firstStep > out.endStep)
        r.Fail("the game starts after its end (step " + std::to_string(out.firstStep) + " of " +
               std::to_string(out.endStep) + ")");
    // The inputs are in step order, so the last one stands for all. The end itself is excluded:
    // with an end step of 500, step 499 is the last that may have an input.
    if (r.ok() && !out.inputs.empty() && out.inputs.back().step >= out.endStep)
        r.Fail("an input lands after the end (step " + std::to_string(out.inputs.back().step) + " of " +
               std::to_string(out.endStep) + ")");
    if (r.ok() && !out.stills.empty() && out.stills.back().step + out.stills.back().frames > out.endStep)
        r.Fail("a still stretch passes the end (step " + std::to_string(out.stills.back().step) + " of " +
               std::to_string(out.endStep) + ")");
    out.score = r.Signed("score");
    out.result = r.Text("result", kMaxText);
    // Bytes left over under a good checksum mean that the payload was written with more in it than
    // is read here.
    if (r.ok() && !r.atEnd()) r.Fail("bytes follow its end");
    if (!r.ok()) {
        read.problem = "damaged: " + r.problem();
        return read;
    }
    // Set only once every check has passed, so a caller never sees half a replay.
    read.replay = std::move(out);
    return read;
}

ReplayRead LoadReplayFile(const std::filesystem::path& path) {
    ReplayRead read;
    ContentFile file(path, Replay::kMaxBytes);
    std::string bytes;
    // The order matters: ReadRest is tried only on a file that opened without a fault, and
    // reason() then serves either failure.
    if (file.fault() != ContentFile::Fault::None || !file.ReadRest(bytes)) {
        read.problem = QuoteLogPath(path.string()) + ": " + file.reason();
        return read;
    }
    read = DecodeReplay(bytes);
    // DecodeReplay knows only bytes, so the file's name is added here for the log.
    if (!read.replay) read.problem = QuoteLogPath(path.string()) + ": " + read.problem;
    return read;
}

bool SaveReplayFile(const std::filesystem::path& path, const Replay& replay, std::string& error) {
    return SaveReplayBytes(path, EncodeReplay(replay), error);
}

// Writes beside the target and renames at the end, so a failed write leaves a file already at path
// as it was. On failure the partial file is removed where possible and error holds one line.
bool SaveReplayBytes(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    std::filesystem::path temp = path;
    // Appends to the name itself, where /= would make a path inside a folder: game.bin becomes
    // game.bin.part. It stays in the same folder, so the rename does not cross file systems.
    temp += ".part";
    {
        // The inner block closes the stream before the rename, since Windows can refuse to rename
        // a file that is still open.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may fail only when they are handed on, so the flush comes before the
        // test. A failed open marks the stream too, so the one test covers open, write and flush.
        out.flush();
        if (!out) {
            error = QuoteLogPath(temp.string()) + ": cannot be written";
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    // Replaces a file already at path. The error_code form reports a failure through ec instead of
    // throwing.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // The message is taken first, because the remove below overwrites ec.
        error = QuoteLogPath(path.string()) + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace eng
