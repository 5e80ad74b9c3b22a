// The course files, read and checked before anything is built: every fault is refused with one
// line naming the file, the entry and what is wrong, so a broken file never reaches the road.
#include "game/ballcourse/CourseContent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ContentFile.h"

#include "game/ballcourse/CoursePieces.h"
#include "game/ballcourse/CourseRules.h"

namespace ballcourse {

namespace {

using nlohmann::json;
using eng::Vec3;

constexpr float kRoadHalf = 4.6f;       // what a piece may reach across, the kerb included
// The z messages spell this out as 13.50, so a new chunk length needs those texts changed too.
constexpr float kChunkHalf = kChunkLength / 2;
// Half a black chunk's length along the road; its message text repeats the 1.50.
constexpr float kBlackHalf = 1.5f;
// A chunk that may have a black chunk before it keeps this stretch of its own free.
constexpr float kBlackZoneLo = -5, kBlackZoneHi = -1;
constexpr float kLevelStart = 5;        // the launcher starts at 0
constexpr float kLevelEnd = 400;        // the road's end
// The stretch of z in which a hand-made level's finish must stand, both ends included.
constexpr float kFinishLo = 120, kFinishHi = 200;
constexpr float kLane = 1.4f;           // the narrowest opening the launcher is sent through

// The fewest chunks each list may hold. Eleven in the first tier guarantee that its door chunk,
// index 10, exists; nine in the second guarantee indices 7 and 8.
constexpr int kMinTier1 = 11, kMinTier2 = 9, kMinTier3 = 4, kMinBlacks = 3;

// Bounds on every number, so that what reaches the road check and the physics is finite and
// sane: a value that overflows a float turns a piece's reach into NaN, which every comparison
// lets through. Where the road check is stricter it still decides.
constexpr float kSizeMin = 0.05f;       // below the physics' collision margin a box degenerates
constexpr float kSizeMax = kLevelEnd;   // across or along the road, turned or not
constexpr float kHeightMax = 10;        // above the floor; the shipped pieces stay under 2.5
constexpr float kTurnMax = 360;         // degrees either way
constexpr float kMassMin = 0.01f, kMassMax = 100;  // a ball weighs 1, a target 0.15
// What one level or chunk may hold. Pieces that overlap cost the physics a pair each, so the
// cost of a pile grows with the square of its count; the shipped entries hold at most 36.
constexpr std::size_t kMaxPieces = 128;
constexpr std::size_t kMaxMovers = 32;     // ids a trap names
constexpr std::size_t kMaxWaypoints = 32;  // points of a path move

// The one way a fault leaves this reader. Line breaks in the text become spaces, which keeps the
// message to one line, and where is left out when the fault concerns the whole file. Since it does
// not return, the code after a failed check may rely on what was checked.
[[noreturn]] void Fail(const std::string& file, const std::string& where, const std::string& what) {
    std::string msg = file + ": " + (where.empty() ? "" : where + ": ") + what;
    std::replace(msg.begin(), msg.end(), '\n', ' ');
    throw std::runtime_error(msg);
}

// Two decimals suit bounds and reaches, which are small; a raw value from a file goes through
// Shown instead.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

// A number as read, however large.
std::string Shown(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Text from a file is cut to 40 characters before it enters a message, so a very long id or kind
// cannot swamp it.
std::string Quote(const std::string& s) { return "\"" + (s.size() > 40 ? s.substr(0, 40) + "..." : s) + "\""; }

// The names a file may use for "kind". A new kind also needs an entry in FieldsOf, a name in
// DefaultName and, if it has no "size", its own case in ExtentOf.
const std::map<std::string, PieceKind>& Kinds() {
    static const std::map<std::string, PieceKind> kinds{
        {"target", PieceKind::Target}, {"black", PieceKind::Black},     {"blue", PieceKind::Blue},
        {"counter", PieceKind::Counter}, {"ramp", PieceKind::Ramp},     {"spinner", PieceKind::Spinner},
        {"trap", PieceKind::Trap},     {"door", PieceKind::Door},       {"diamond", PieceKind::Diamond},
        {"finish", PieceKind::Finish}};
    return kinds;
}

// The map is sorted by name, so the list in a message runs alphabetically from black to trap.
std::string KindList() {
    std::string s;
    for (auto& [name, kind] : Kinds()) s += (s.empty() ? "" : ", ") + name;
    return s;
}

// What a piece of each kind may say beside "kind", "name" and "at".
const std::set<std::string>& FieldsOf(PieceKind k) {
    static const std::map<PieceKind, std::set<std::string>> fields{
        {PieceKind::Target, {"size", "y", "turn", "mass"}},
        {PieceKind::Black, {"size", "y", "turn", "move"}},
        {PieceKind::Blue, {"size", "y", "turn", "move"}},
        {PieceKind::Counter, {}},
        {PieceKind::Ramp, {"size", "turn"}},
        {PieceKind::Spinner, {"size", "y"}},
        {PieceKind::Trap, {"size", "y", "movers"}},
        {PieceKind::Door, {"gap", "trap"}},
        {PieceKind::Diamond, {}},
        {PieceKind::Finish, {}}};
    // Throws std::out_of_range for a kind without an entry, so a kind that takes no extra fields
    // still needs its empty set.
    return fields.at(k);
}

// The index is the piece's place in its list, not a count within its kind: a target standing third
// is "Target 2" even if it is the first target.
std::string DefaultName(PieceKind k, int index) {
    const std::string n = std::to_string(index);
    switch (k) {
        case PieceKind::Target: return "Target " + n;
        case PieceKind::Black: return "Black wall " + n;
        case PieceKind::Blue: return "Blue blocker " + n;
        case PieceKind::Counter: return "Counter " + n;
        case PieceKind::Ramp: return "Ramp " + n;
        case PieceKind::Spinner: return "Spinner " + n;
        case PieceKind::Trap: return "Trap " + n;
        case PieceKind::Door: return "Door";
        case PieceKind::Diamond: return "Diamond " + n;
        case PieceKind::Finish: return "Finish";
    }
    return "Piece " + n;
}

// Where one entry's pieces may stand, and what it may hold.
struct Frame {
    // Zero for levels and tier chunks; black chunks set it to -kBlackY.
    float floor = 0;          // the road's height in the entry's frame
    float zLo = 0, zHi = 0;   // what the pieces may reach along the road
    std::string zWhat;        // how a message names that stretch
    std::set<PieceKind> allowed;
    // Set for tier chunks from their tier's black threshold on; CheckPlace then refuses solid
    // parts inside kBlackZoneLo to kBlackZoneHi.
    bool keepBlackZone = false;
    // Turns on the check of where the finish stands, which a finish template does not need.
    bool level = false;
};

// Both bounds are allowed values.
struct Range {
    float lo, hi;
    const char* what = nullptr;  // said after the bounds, e.g. "a height above the floor"
};

// The stretch of road a piece takes, moves included.
struct Extent {
    // In the entry's own frame, as outer edges rather than centre and size. Height plays no part.
    float xLo, xHi, zLo, zHi;
};

// Turns the JSON of one file into entries and pieces, and keeps just the file's name for its
// messages. Entry reads its pieces one by one through Piece, which calls Move and Door where they
// apply and ends in CheckPlace; CheckMovers runs once the list is complete, since ids link pieces
// to each other. The first fault throws, so a caller never gets a half-read entry.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    json Parse(const std::filesystem::path& path) const {
        eng::ContentFile in(path, eng::kMaxContentFileBytes);
        std::string text;
        // Covers a file that cannot be read or breaks the size limit given above; the reason comes
        // from the content file itself.
        if (!in.ReadRest(text)) Fail(file_, "", in.reason());
        try {
            return json::parse(text);
        } catch (const json::exception& e) {
            std::string why = e.what();
            // The library's messages open with a bracketed tag such as
            // [json.exception.parse_error.101]. It is dropped so that the message starts with the
            // readable part, and the rest is cut to 160 characters.
            if (auto tag = why.find("] "); why.rfind("[json.exception", 0) == 0 && tag != std::string::npos)
                why.erase(0, tag + 2);
            if (why.size() > 160) why = why.substr(0, 160) + "...";
            Fail(file_, "", "not valid JSON (" + why + ")");
        }
    }

    // A level or chunk: {"name": ..., "pieces": [...]}.
    std::shared_ptr<CourseEntry> Entry(const json& j, const std::string& where, const std::string& defaultName,
                                       const Frame& frame) const {
        if (!j.is_object()) Fail(file_, where, "must be an object with a \"pieces\" list");
        // A key that is not known is refused rather than skipped, so a misspelt one cannot quietly
        // leave a default in force.
        for (auto& [key, v] : j.items())
            if (key != "name" && key != "pieces") Fail(file_, Join(where, key), "is not a field of a level or chunk");
        auto entry = std::make_shared<CourseEntry>();
        entry->name = j.contains("name") ? String(j["name"], Join(where, "name")) : defaultName;
        const std::string list = Join(where, "pieces");
        // The key is tested before it is read: on a const json, operator[] with an absent key is
        // undefined behaviour.
        if (!j.contains("pieces") || !j["pieces"].is_array()) Fail(file_, list, "must be a list of pieces");
        const json& pieces = j["pieces"];
        // Tested before the loop, so an oversized list costs no piece reading.
        if (pieces.size() > kMaxPieces)
            Fail(file_, list, "holds " + std::to_string(pieces.size()) + " pieces; the limit is " + std::to_string(kMaxPieces));
        for (std::size_t k = 0; k < pieces.size(); ++k)
            entry->pieces.push_back(Piece(pieces[k], list + "[" + std::to_string(k) + "]", static_cast<int>(k), frame));
        // Has to wait for the whole list, as a trap may name a mover that stands after it.
        CheckMovers(*entry, list);
        return entry;
    }

    // One piece that stands for a whole template (the finish line, the diamond).
    std::shared_ptr<ballcourse::Piece> Single(const json& j, const std::string& where, PieceKind kind) const {
        // The piece is read in a chunk's frame with its floor at 0, and no kind but the requested
        // one is let through.
        Frame frame;
        frame.allowed = {kind};
        frame.zLo = -kChunkHalf, frame.zHi = kChunkHalf;
        frame.zWhat = "the chunk's -13.50 to 13.50";
        // The default spot is added to a copy. A value that is not an object passes through
        // unchanged for Piece to refuse.
        json piece = j;
        if (piece.is_object() && !piece.contains("at")) piece["at"] = json::array({0, 0});
        auto p = std::make_shared<ballcourse::Piece>(Piece(piece, where, 0, frame));
        // A finish template gets this name whatever the file says. A diamond keeps a name of its
        // own, and without one is called "Diamond" instead of the "Diamond 0" that DefaultName
        // gives for index 0.
        if (kind == PieceKind::Finish) p->name = "Finish";
        if (kind == PieceKind::Diamond && !j.contains("name")) p->name = "Diamond";
        return p;
    }

    const std::string& file() const { return file_; }

    // Builds the path a message shows: "CTier1[3]" and "pieces" give "CTier1[3].pieces", while a
    // level file's top, with an empty where, gives plain "pieces".
    static std::string Join(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "." + key;
    }

private:
    std::string String(const json& v, const std::string& where) const {
        if (!v.is_string() || v.get<std::string>().empty()) Fail(file_, where, "must be a text that is not empty");
        return v.get<std::string>();
    }

    // A value past a float's range is refused before it becomes one (it has no float value);
    // the bounds are compared as floats, so that 0.01 is not below 0.01f.
    float Number(const json& v, const std::string& where, Range r) const {
        const std::string must = "must be a number from " + Num(r.lo) + " to " + Num(r.hi) +
                                 (r.what ? std::string(" (") + r.what + ")" : "");
        if (!v.is_number()) Fail(file_, where, must);
        const double d = v.get<double>();
        constexpr double kFloatMax = std::numeric_limits<float>::max();
        // Written as a negated test so that a NaN fails it too. A value of 1e300 stops here and is
        // shown as 1e+300.
        if (!(d >= -kFloatMax && d <= kFloatMax)) Fail(file_, where, must + ", not " + Shown(d));
        const float f = static_cast<float>(d);
        // The message shows the number as the file gave it, not the rounded float.
        if (!(f >= r.lo && f <= r.hi)) Fail(file_, where, must + ", not " + Shown(d));
        return f;
    }

    // n numbers, each in its own range; what says the shape ("two numbers [x, z]").
    std::vector<float> Numbers(const json& v, const std::string& where, const char* what,
                               std::initializer_list<Range> ranges) const {
        // The shape is checked as a whole first, so a list of the wrong length gets the message
        // about the shape; after that each number is reported by its own place, such as at[1].
        if (!v.is_array() || v.size() != ranges.size() ||
            !std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); }))
            Fail(file_, where, std::string("must be ") + what);
        std::vector<float> out;
        std::size_t k = 0;
        for (const Range& r : ranges) {
            out.push_back(Number(v[k], where + "[" + std::to_string(k) + "]", r));
            ++k;
        }
        return out;
    }

    // [x, z] of a spot on the entry's stretch of road.
    std::vector<float> Spot(const json& v, const std::string& where, const Frame& frame) const {
        // These limits hold for the piece's centre alone. Whether its edges stay on the road is
        // decided later by CheckPlace, but a path's waypoints pass through here as well.
        return Numbers(v, where, "two numbers [x, z]", {{-kRoadHalf, kRoadHalf}, {frame.zLo, frame.zHi}});
    }

    // Reads one piece in a fixed order: the kind first, because it decides which fields are legal,
    // then position, size and height, then the parts that build on them. The first fault ends the
    // reading.
    ballcourse::Piece Piece(const json& j, const std::string& where, int index, const Frame& frame) const {
        if (!j.is_object()) Fail(file_, where, "must be an object with a \"kind\"");
        if (!j.contains("kind") || !j["kind"].is_string()) Fail(file_, Join(where, "kind"), "must be a piece kind (" + KindList() + ")");
        const std::string kindName = j["kind"].get<std::string>();
        const auto kind = Kinds().find(kindName);
        if (kind == Kinds().end())
            Fail(file_, Join(where, "kind"), "unknown kind " + Quote(kindName) + " (known: " + KindList() + ")");
        ballcourse::Piece p;
        p.kind = kind->second;
        // A known kind may still be out of place, such as a finish inside a tier chunk or anything
        // but a black wall in a black chunk.
        if (!frame.allowed.count(p.kind)) Fail(file_, Join(where, "kind"), "a " + kindName + " does not belong here");
        const std::set<std::string>& extra = FieldsOf(p.kind);
        // Runs before the fields are read, so from here on a field that is present is one this
        // kind may have.
        for (auto& [key, v] : j.items())
            if (key != "kind" && key != "name" && key != "at" && !extra.count(key))
                Fail(file_, Join(where, key), "is not a field of a " + kindName + " piece");

        p.name = j.contains("name") ? String(j["name"], Join(where, "name")) : DefaultName(p.kind, index);
        if (!j.contains("at")) Fail(file_, Join(where, "at"), "is missing: two numbers [x, z]");
        const auto at = Spot(j["at"], Join(where, "at"), frame);

        // Whether a size is required follows from FieldsOf: a kind that may state one must do so.
        const bool sized = extra.count("size") > 0;
        if (sized) {
            if (!j.contains("size")) Fail(file_, Join(where, "size"), "is missing: three numbers [x, y, z]");
            const auto size = Numbers(j["size"], Join(where, "size"), "three numbers [x, y, z]",
                                      {{kSizeMin, kSizeMax}, {kSizeMin, kHeightMax}, {kSizeMin, kSizeMax}});
            p.size = Vec3(size[0], size[1], size[2]);
        }
        // Heights are given above the floor; by default a piece stands on it.
        float y = p.kind == PieceKind::Spinner ? p.size.x / 2 + 0.15f : sized ? p.size.y / 2 : 0;
        // Without a "y" the default above stays. A box 1 high gets 0.5, a spinner 2 wide gets 2 /
        // 2 + 0.15 = 1.15, and a piece without a size gets 0.
        if (j.contains("y")) {
            y = Number(j["y"], Join(where, "y"), {0, kHeightMax, "a height above the floor"});
        }
        // The file's height is counted from the floor, the stored one from the entry's origin,
        // hence the added floor.
        p.at = Vec3(at[0], frame.floor + y, at[1]);
        if (j.contains("turn")) p.turn = Number(j["turn"], Join(where, "turn"), {-kTurnMax, kTurnMax, "degrees"});
        // Set for each kind, though FieldsOf lets a target alone replace it.
        p.mass = kTargetMass;
        if (j.contains("mass")) {
            p.mass = Number(j["mass"], Join(where, "mass"), {kMassMin, kMassMax});
        }
        // Has to follow the setting of p.at, whose height a path move copies into its waypoints.
        if (j.contains("move")) p.move = Move(j["move"], Join(where, "move"), p, frame);
        if (p.kind == PieceKind::Trap) {
            const std::string w = Join(where, "movers");
            // An empty list is refused too, since such a trap would set nothing going.
            if (!j.contains("movers") || !j["movers"].is_array() || j["movers"].empty())
                Fail(file_, w, "must list the ids of one or more movers");
            if (j["movers"].size() > kMaxMovers)
                Fail(file_, w, "holds " + std::to_string(j["movers"].size()) + " ids; the limit is " + std::to_string(kMaxMovers));
            for (std::size_t k = 0; k < j["movers"].size(); ++k)
                p.movers.push_back(String(j["movers"][k], w + "[" + std::to_string(k) + "]"));
        }
        if (p.kind == PieceKind::Door) Door(j, where, p, frame);
        // A finish has neither "size" nor "y", so the height found above was just the floor; its
        // real one is fixed here.
        if (p.kind == PieceKind::Finish) p.at.y = frame.floor + kFinishY;
        // Both ends are allowed. The finish template is exempt through frame.level, which lets it
        // stand at its default z of 0.
        if (p.kind == PieceKind::Finish && frame.level && (p.at.z < kFinishLo || p.at.z > kFinishHi))
            Fail(file_, Join(where, "at"), "a level's finish stands at z " + Num(kFinishLo) + " to " + Num(kFinishHi) +
                                               ", not " + Num(p.at.z));
        // Comes last because the reach depends on size, turn, move and the door's gap and trap.
        CheckPlace(p, where, frame);
        return p;
    }

    // Reads how a piece moves. The mode decides the rest: a path needs waypoints, while the other
    // three need "min" and "max". Positions are in the entry's frame, like the piece's own, and
    // are not offsets from where it stands.
    PieceMove Move(const json& j, const std::string& where, const ballcourse::Piece& p, const Frame& frame) const {
        static const std::map<std::string, MoveMode> modes{
            {"glide", MoveMode::Glide}, {"slide", MoveMode::Slide}, {"slideY", MoveMode::SlideY}, {"path", MoveMode::Path}};
        if (!j.is_object()) Fail(file_, where, "must be an object with a \"mode\"");
        // The type is tested before get<std::string>, which would otherwise throw the library's
        // own error without the file and the entry in it.
        if (!j.contains("mode") || !j["mode"].is_string() || !modes.count(j["mode"].get<std::string>()))
            Fail(file_, Join(where, "mode"), "must be one of glide, slide, slideY, path");
        PieceMove m;
        m.mode = modes.at(j["mode"].get<std::string>());
        const bool path = m.mode == MoveMode::Path;
        for (auto& [key, v] : j.items()) {
            // The fields depend on the mode, so "min" on a path is refused, as is "path" on a
            // glide.
            const bool known = key == "mode" || key == "id" || key == "moving" || (path ? key == "path" : key == "min" || key == "max");
            if (!known) Fail(file_, Join(where, key), "is not a field of a " + j["mode"].get<std::string>() + " move");
        }
        if (j.contains("id")) m.id = String(j["id"], Join(where, "id"));
        if (j.contains("moving")) {
            if (!j["moving"].is_boolean()) Fail(file_, Join(where, "moving"), "must be true or false");
            m.moving = j["moving"].get<bool>();
        }
        if (path) {
            const std::string w = Join(where, "path");
            // A single waypoint is refused, since a path needs two points to lead anywhere.
            if (!j.contains("path") || !j["path"].is_array() || j["path"].size() < 2)
                Fail(file_, w, "must list two or more waypoints [x, z]");
            if (j["path"].size() > kMaxWaypoints)
                Fail(file_, w, "holds " + std::to_string(j["path"].size()) + " waypoints; the limit is " + std::to_string(kMaxWaypoints));
            for (std::size_t k = 0; k < j["path"].size(); ++k) {
                const auto pt = Spot(j["path"][k], w + "[" + std::to_string(k) + "]", frame);
                // Waypoints give x and z; the height is the piece's own, so a path runs level.
                m.path.emplace_back(pt[0], p.at.y, pt[1]);
            }
            return m;
        }
        for (const char* key : {"min", "max"})
            if (!j.contains(key)) Fail(file_, Join(where, key), "is missing: a number");
        // Across the road, or for slideY a height above the floor.
        const Range range = m.mode == MoveMode::SlideY ? Range{0, kHeightMax, "a height above the floor"}
                                                       : Range{-kRoadHalf, kRoadHalf, "across the road"};
        m.from = Number(j["min"], Join(where, "min"), range);
        m.to = Number(j["max"], Join(where, "max"), range);
        // Equal bounds are refused as well, so there is always a distance to travel.
        if (!(m.from < m.to)) Fail(file_, where, "min must be below max");
        // Heights are moved from above the floor into the entry's frame, as with "y". The x bounds
        // of the other modes need no such step.
        if (m.mode == MoveMode::SlideY) {
            m.from += frame.floor;
            m.to += frame.floor;
        }
        return m;
    }

    // Fills in the door's opening and the stretch of z its trap takes. Both are measured in the
    // entry's frame.
    void Door(const json& j, const std::string& where, ballcourse::Piece& p, const Frame& frame) const {
        if (!j.contains("gap")) Fail(file_, Join(where, "gap"), "is missing: the opening's width");
        p.gap = Number(j["gap"], Join(where, "gap"), {0, 2 * kRoadHalf, "the opening's width"});
        // Kept apart from the range test so that the message can give the reason: a gap of 1.2 is
        // a valid number but narrower than the 1.4 lane.
        if (p.gap < kLane) Fail(file_, Join(where, "gap"), "must be " + Num(kLane) + " or more, or the launcher cannot pass");
        // By default the trap runs from 11 before the door to 1 past it: a door at z 2 gets -9 to
        // 3. At z -3 it would start at -14, outside a chunk's -13.5, so CheckPlace refuses that
        // door unless the file gives a trap of its own.
        p.trapFrom = p.at.z - 11;
        p.trapTo = p.at.z + 1;
        if (j.contains("trap")) {
            const auto t = Numbers(j["trap"], Join(where, "trap"), "two numbers [from z, to z]",
                                   {{frame.zLo, frame.zHi}, {frame.zLo, frame.zHi}});
            // Each end passed its range on its own; this rules out an empty or reversed stretch.
            if (!(t[0] < t[1])) Fail(file_, Join(where, "trap"), "must run from a lower z to a higher one");
            p.trapFrom = t[0];
            p.trapTo = t[1];
        }
    }

    // What the piece's solid parts take of the road (a door's trap is checked on its own).
    static Extent ExtentOf(const ballcourse::Piece& p) {
        const float t = p.turn * 3.14159265f / 180;
        const float c = std::fabs(std::cos(t)), s = std::fabs(std::sin(t));
        // Half the sides of the upright box around the turned piece. The absolute values make it
        // hold for a turn in either direction: a piece of 4 by 2 turned by 90 degrees has hx 1 and
        // hz 2.
        float hx = c * p.size.x / 2 + s * p.size.z / 2, hz = s * p.size.x / 2 + c * p.size.z / 2;
        switch (p.kind) {
            // A counter has no size in the file, so its box comes from the shared measures at the
            // largest scale it reaches.
            case PieceKind::Counter:
                hx = kCounterWidth * kCounterLargest / 2;
                hz = kCounterDepth * kCounterLargest / 2;
                break;
            case PieceKind::Spinner: hx = p.size.x / 2; break;
            case PieceKind::Diamond: hx = hz = 0.4f; break;
            case PieceKind::Finish: hx = 4.5f, hz = 0.5f; break;
            case PieceKind::Door: {
                // Covers the panel both closed, centred on the door's x, and open, centred on
                // DoorOpenX. The reach is at least -4.5 to 4.5 even when the panel needs less.
                const float open = DoorOpenX(p.at.x, p.gap), half = DoorPanelWidth(p.gap) / 2;
                return {std::min(-4.5f, std::min(open, p.at.x) - half), std::max(4.5f, std::max(open, p.at.x) + half),
                        p.at.z - kDoorWall / 2 - 0.35f, p.at.z + kDoorWall / 2};
            }
            default: break;
        }
        Extent e{p.at.x - hx, p.at.x + hx, p.at.z - hz, p.at.z + hz};
        const PieceMove& m = p.move;
        // These two travel across the road, from and to being positions of the centre. With hx
        // 0.5, a piece at x 0 that moves between -2 and 3 takes -2.5 to 3.5. A slideY changes
        // height alone and adds nothing here.
        if (m.mode == MoveMode::Glide || m.mode == MoveMode::Slide) {
            e.xLo = std::min(e.xLo, m.from - hx);
            e.xHi = std::max(e.xHi, m.to + hx);
        }
        // The list is filled for path moves. The result is one box around the starting spot and
        // each waypoint, so it may also hold road that the piece does not cross.
        for (const Vec3& w : m.path) {
            e.xLo = std::min(e.xLo, w.x - hx), e.xHi = std::max(e.xHi, w.x + hx);
            e.zLo = std::min(e.zLo, w.z - hz), e.zHi = std::max(e.zHi, w.z + hz);
        }
        return e;
    }

    // Tests the piece's reach against the road's width, then against the entry's stretch, then
    // against the zone kept for a black chunk. Movement counts in each of them, so a piece that
    // starts inside but travels out is refused.
    void CheckPlace(const ballcourse::Piece& p, const std::string& where, const Frame& frame) const {
        Extent e = ExtentOf(p);
        // The opening keeps 0.2 from the road's edges: a gap of 2 lets the door's centre lie
        // between x -3.4 and 3.4.
        if (p.kind == PieceKind::Door && (p.at.x - p.gap / 2 < -kRoadHalf + 0.2f || p.at.x + p.gap / 2 > kRoadHalf - 0.2f))
            Fail(file_, Join(where, "gap"), "the opening must lie on the road");
        // The small allowance takes up float rounding, so a piece that ends exactly at the edge,
        // such as one 1 wide at x 4.1, is not refused.
        if (e.xLo < -kRoadHalf - 1e-4f || e.xHi > kRoadHalf + 1e-4f)
            Fail(file_, where, "reaches x " + Num(e.xLo < -kRoadHalf ? e.xLo : e.xHi) + ", beyond the road's -4.60 to 4.60");
        // The trap joins the reach just for the test along the road that follows; it has no x of
        // its own to test.
        if (p.kind == PieceKind::Door) {
            e.zLo = std::min(e.zLo, p.trapFrom);
            e.zHi = std::max(e.zHi, p.trapTo);
        }
        if (e.zLo < frame.zLo - 1e-4f || e.zHi > frame.zHi + 1e-4f)
            Fail(file_, where, "reaches z " + Num(e.zLo < frame.zLo ? e.zLo : e.zHi) + ", beyond " + frame.zWhat);
        // Traps may lie in the zone, as they are not solid. The reach is worked out anew because e
        // may have been widened by a door's trap, which does not count here either.
        if (frame.keepBlackZone && p.kind != PieceKind::Trap) {
            const Extent solid = ExtentOf(p);
            // Touching the zone's edge is allowed: a piece of depth 1 at z -0.5 takes -1 to 0 and
            // passes, while a depth of 1.2 reaches -1.1 and fails.
            if (solid.zLo < kBlackZoneHi && solid.zHi > kBlackZoneLo)
                Fail(file_, where, "reaches into z -5 to -1, which a black chunk may take before this chunk");
        }
    }

    // Every trap names movers that exist, and every mover that waits for a trap has one.
    void CheckMovers(const CourseEntry& e, const std::string& list) const {
        // Maps each id to the index of the piece that has it, which lets the message about a
        // duplicate name the first owner.
        std::map<std::string, std::size_t> ids;
        for (std::size_t k = 0; k < e.pieces.size(); ++k) {
            const std::string& id = e.pieces[k].move.id;
            if (id.empty()) continue;
            // emplace leaves an existing entry untouched, so ids[id] in the message is still the
            // earlier piece.
            if (!ids.emplace(id, k).second)
                Fail(file_, list + "[" + std::to_string(k) + "].move.id", Quote(id) + " is taken by pieces[" + std::to_string(ids[id]) + "]");
        }
        // The ids that at least one trap names. Two traps may name the same mover.
        std::set<std::string> named;
        for (std::size_t k = 0; k < e.pieces.size(); ++k)
            for (std::size_t m = 0; m < e.pieces[k].movers.size(); ++m) {
                const std::string& id = e.pieces[k].movers[m];
                if (!ids.count(id))
                    Fail(file_, list + "[" + std::to_string(k) + "].movers[" + std::to_string(m) + "]",
                         "no mover has the id " + Quote(id));
                named.insert(id);
            }
        for (std::size_t k = 0; k < e.pieces.size(); ++k) {
            const PieceMove& m = e.pieces[k].move;
            // Slide and slideY are not held to this rule; glide and path start either with
            // "moving" or through a trap.
            const bool waits = m.mode == MoveMode::Glide || m.mode == MoveMode::Path;
            // A mover without an id has an empty one, which cannot be in named because String
            // refuses empty texts, so it must say "moving": true.
            if (waits && !m.moving && !named.count(m.id))
                Fail(file_, list + "[" + std::to_string(k) + "].move",
                     "never moves: give it \"moving\": true or an id a trap names");
        }
    }

    std::string file_;
};

// The kinds shared by tier chunks and levels. Diamond and finish are absent; a level's frame adds
// them.
std::set<PieceKind> ChunkKinds() {
    return {PieceKind::Target,  PieceKind::Black, PieceKind::Blue, PieceKind::Counter,
            PieceKind::Ramp,    PieceKind::Spinner, PieceKind::Trap, PieceKind::Door};
}

bool HasDoor(const CourseEntry& e) {
    return std::any_of(e.pieces.begin(), e.pieces.end(), [](const Piece& p) { return p.kind == PieceKind::Door; });
}

// Reads one tier's list in file order. A chunk's index matters beyond its name: it decides whether
// the black zone must stay free and whether the chunk needs a door, so moving chunks about in the
// file can make a good one fail.
std::vector<eng::ObjectTemplate> TierList(const Reader& r, const json& doc, const char* key, Tier tier, int minimum) {
    if (!doc.contains(key) || !doc[key].is_array()) Fail(r.file(), key, "must be a list of chunks");
    const json& list = doc[key];
    if (static_cast<int>(list.size()) < minimum)
        Fail(r.file(), key, "holds " + std::to_string(list.size()) + " chunks; it needs at least " + std::to_string(minimum));
    std::vector<eng::ObjectTemplate> out;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const int index = static_cast<int>(k);
        const std::string where = std::string(key) + "[" + std::to_string(k) + "]";
        Frame f;
        f.zLo = -kChunkHalf, f.zHi = kChunkHalf;
        f.zWhat = "the chunk's -13.50 to 13.50";
        f.allowed = ChunkKinds();
        const auto threshold = BlackThreshold(tier);
        // Without a threshold no chunk in the tier keeps the zone free. With one of 3, say, chunk
        // 2 may fill it and chunk 3 may not.
        f.keepBlackZone = threshold && index >= *threshold;
        auto entry = r.Entry(list[k], where, std::string(key) + " " + std::to_string(k), f);
        const bool door = IsDoorChunk(tier, index);
        // Checked in both directions, so a chunk's content and IsDoorChunk agree on where the
        // doors are.
        if (door && !HasDoor(*entry)) Fail(r.file(), where, "is a door chunk, so it needs a piece of kind \"door\"");
        if (!door && HasDoor(*entry))
            Fail(r.file(), where, "holds a door, but only CTier1[10] and CTier2 from index 7 on are door chunks");
        out.push_back(EntryTemplate(entry));
    }
    return out;
}

}  // namespace

// Loads the hand-made levels in number order, then the chunk file with its tiers, black chunks and
// two templates. Any fault throws, so the content is returned complete or not at all.
CourseContent LoadCourseContent(const std::filesystem::path& assets) {
    CourseContent content;
    const std::filesystem::path folder = assets / "course";
    for (int lvl = 0; lvl < kHandMadeLevels; ++lvl) {
        char name[32];
        // Files count from 0 and default names from 1: level00.json becomes "Level 1" unless it
        // names itself.
        std::snprintf(name, sizeof name, "level%02d.json", lvl);
        const std::filesystem::path path = folder / name;
        const Reader r(path.string());
        const json doc = r.Parse(path);
        Frame f;
        // A level is one long entry with its floor at 0. Starting at 5 keeps its pieces clear of
        // the launcher's starting place.
        f.zLo = kLevelStart, f.zHi = kLevelEnd;
        f.zWhat = "the level's " + Num(kLevelStart) + " to " + Num(kLevelEnd);
        f.allowed = ChunkKinds();
        f.allowed.insert({PieceKind::Diamond, PieceKind::Finish});
        f.level = true;
        auto entry = r.Entry(doc, "", "Level " + std::to_string(lvl + 1), f);
        const auto finishes = std::count_if(entry->pieces.begin(), entry->pieces.end(),
                                            [](const Piece& p) { return p.kind == PieceKind::Finish; });
        // None and several get different messages, since the cures differ.
        if (finishes != 1)
            Fail(r.file(), "pieces", finishes == 0 ? "a level needs a piece of kind \"finish\"" : "a level has one finish, not " + std::to_string(finishes));
        content.levels.push_back(EntryTemplate(entry));
    }

    const std::filesystem::path path = folder / "chunks.json";
    const Reader r(path.string());
    const json doc = r.Parse(path);
    // Must come before the lists are looked up, as they are found by key.
    if (!doc.is_object()) Fail(r.file(), "", "must be an object holding the chunk lists");
    content.CTier1 = TierList(r, doc, "CTier1", Tier::One, kMinTier1);
    content.CTier2 = TierList(r, doc, "CTier2", Tier::Two, kMinTier2);
    content.CTier3 = TierList(r, doc, "CTier3", Tier::Three, kMinTier3);

    if (!doc.contains("Blacks") || !doc["Blacks"].is_array()) Fail(r.file(), "Blacks", "must be a list of black chunks");
    const json& blacks = doc["Blacks"];
    if (static_cast<int>(blacks.size()) < kMinBlacks)
        Fail(r.file(), "Blacks", "holds " + std::to_string(blacks.size()) + " chunks; it needs at least " + std::to_string(kMinBlacks));
    for (std::size_t k = 0; k < blacks.size(); ++k) {
        const std::string where = "Blacks[" + std::to_string(k) + "]";
        Frame f;
        // With the floor at -kBlackY in this frame, a wall 2 high without a "y" is stored at
        // height 1 - kBlackY.
        f.floor = -kBlackY;
        f.zLo = -kBlackHalf, f.zHi = kBlackHalf;
        f.zWhat = "the black chunk's -1.50 to 1.50";
        f.allowed = {PieceKind::Black};
        auto entry = r.Entry(blacks[k], where, "Blacks " + std::to_string(k), f);
        // The first entry has to be there so that the others keep their indices, but pieces in it
        // would not be seen.
        if (k == 0 && !entry->pieces.empty()) Fail(r.file(), where, "is never placed, so it must hold no pieces");
        // Move would accept a mover here, as black walls may have one elsewhere, so it is refused
        // afterwards.
        for (std::size_t p = 0; p < entry->pieces.size(); ++p)
            if (entry->pieces[p].move.mode != MoveMode::None)
                Fail(r.file(), where + ".pieces[" + std::to_string(p) + "].move", "a black chunk stands still");
        content.Blacks.push_back(EntryTemplate(entry));
    }

    if (!doc.contains("finishLine")) Fail(r.file(), "finishLine", "is missing: a piece of kind \"finish\"");
    // The file gives a single piece rather than an entry, so "finishLine" itself is the place its
    // messages name.
    content.finishLine = PieceTemplate(r.Single(doc["finishLine"], "finishLine", PieceKind::Finish));
    if (!doc.contains("diaP")) Fail(r.file(), "diaP", "is missing: a piece of kind \"diamond\"");
    content.diaP = PieceTemplate(r.Single(doc["diaP"], "diaP", PieceKind::Diamond));

    // A required list under a wrong name has already failed as missing by now; this catches keys
    // that are there in addition to the known ones.
    for (auto& [key, v] : doc.items()) {
        static const std::set<std::string> known{"CTier1", "CTier2", "CTier3", "Blacks", "finishLine", "diaP"};
        if (!known.count(key)) Fail(r.file(), key, "is not a list this file holds");
    }
    return content;
}

void RegisterCoursePieceLooks(eng::Content& content) { AddCountingBarPictures(content); }

}  // namespace ballcourse
