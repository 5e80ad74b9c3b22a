/*
 * Turns a SavedGame into bytes and back, and refuses a record whose values do not fit together.
 * EncodeInto writes the fields in one fixed order and closes with a checksum; Decode has
 * OpenRecord check the frame, reads the fields in the same order and passes the result to
 * CheckValues. The bytes carry no field names, so a change to the order or type of a field has to
 * be made in both functions at once.
 */
#include "game/numoria/NumoriaSave.h"

#include "game/numoria/NumoriaKeys.h"
#include "game/common/RecordBytes.h"

namespace numoriasave {
namespace {

using recordbytes::Outside;
using recordbytes::OutsideF;
using recordbytes::Reader;
using recordbytes::Writer;

constexpr char kMagic[4] = {'S', 'R', 'N', 'G'};

// Returns the first reason found, or an empty string when the values pass. Exactly one of tetMode
// and staticMode must be set, so equal flags are refused whether both are on or both off.
std::string CheckValues(const SavedGame& g, int width) {
    if (g.tetMode == g.staticMode) return "its mode is neither rising nor static";
    if (g.timeMode && !g.classicFall) return "it is a time game that is not a classic one";
    if (g.width != width)
        return "its board is " + std::to_string(g.width) + " columns wide, this one " + std::to_string(width);
    const int countMax = PrefKeys::CountMax;
    // The list order decides which reason is reported. The bar maximum stands before the bar value
    // because it is the upper limit for that value.
    for (const std::string& why : {
             Outside("height", g.height, 1, kRows),
             Outside("score", g.score, 0, countMax),
             Outside("level", g.lvlNum, 0, countMax),
             // A drawn target is the sum of at least one cube of 1 to 5.
             Outside("target", g.numberGoal, 1, kMaxColumns * kRows * 5),
             Outside("last target", g.oldGoal, 0, kMaxColumns * kRows * 5),
             Outside("draw tries", g.tryin, 0, countMax),
             Outside("low-number limit", g.oneLimit, -countMax, countMax),
             Outside("relief", g.relief, 0, countMax),
             Outside("next step score", g.scoreFiveh, 0, countMax),
             Outside("combo", g.upCleared, 0, countMax),
             Outside("tutorial step", g.handed, 0, 3),
             OutsideF("multiplier", g.randmMultplier, -1000, 1000),
             OutsideF("bar maximum", g.barMax, 0, 100000),
             OutsideF("bar value", g.barValue, 0, g.barMax),
         }) {
        if (!why.empty()) return why;
    }
    if (g.revieved && !g.reviveOffered) return "its revive is used but was never offered";
    if (g.rng == std::array<std::uint64_t, 4>{}) return "its random state is all zero";
    int on = 0;
    // Runs over all kMaxColumns columns, not just g.width, so that a cube switched on beyond the
    // board is found. The numbers of off cubes are not checked.
    for (int c = 0; c < kMaxColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            const Cube& k = g.board[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            if (!k.on) continue;
            const std::string at = "cube (" + std::to_string(c) + ", " + std::to_string(r) + ")";
            if (c >= g.width) return at + " lies outside its board";
            if (k.number < 1 || k.number > 5) return at + " has the number " + std::to_string(k.number);
            if (k.maxNum < 1 || k.maxNum > 5) return at + " was drawn below " + std::to_string(k.maxNum);
            ++on;
        }
    }
    if (on == 0) return "its board is empty";
    return {};
}

}  // namespace

std::string Encode(const SavedGame& g) {
    std::string out;
    EncodeInto(g, out);
    return out;
}

void EncodeInto(const SavedGame& g, std::string& out) {
    Writer w(out);
    w.Raw(kMagic, sizeof kMagic);
    for (bool v : {g.tetMode, g.staticMode, g.classicFall, g.levelMode, g.timeMode, g.side}) w.Bool(v);
    w.I32(g.width);
    w.I32(g.height);
    // All 8 * 9 slots are written whatever the width, so the fields after the board keep their
    // place.
    for (const auto& column : g.board) {
        for (const Cube& k : column) {
            w.Bool(k.on);
            w.U8(k.number);
            w.U8(k.maxNum);
        }
    }
    for (int v : {g.score, g.lvlNum, g.numberGoal, g.oldGoal, g.tryin}) w.I32(v);
    w.Bool(g.lowGoal);
    w.Bool(g.powAdded);
    w.F32(g.randmMultplier);
    for (int v : {g.oneLimit, g.relief, g.scoreFiveh, g.upCleared}) w.I32(v);
    w.Bool(g.revieved);
    w.Bool(g.reviveOffered);
    w.F32(g.barValue);
    w.F32(g.barMax);
    w.I32(g.handed);
    for (std::uint64_t v : g.rng) w.U64(v);
    // The checksum covers what has been written up to here, so a new field must go above this
    // line.
    w.U32(recordbytes::Checksum(w.bytes()));
}

std::string Decode(std::string_view bytes, int width, SavedGame& g) {
    std::string_view fields;
    // On failure here g is left untouched. On success fields holds just the values, without the
    // magic or the checksum.
    if (std::string why = recordbytes::OpenRecord(bytes, kMagic, fields); !why.empty()) return why;
    Reader in(fields);
    // Later failures leave g partly filled, so a caller may use it only when the returned string
    // is empty.
    g = SavedGame{};
    for (bool* v : {&g.tetMode, &g.staticMode, &g.classicFall, &g.levelMode, &g.timeMode, &g.side}) *v = in.Bool();
    g.width = in.I32();
    g.height = in.I32();
    for (auto& column : g.board) {
        for (Cube& k : column) {
            k.on = in.Bool();
            k.number = in.U8();
            k.maxNum = in.U8();
        }
    }
    for (int* v : {&g.score, &g.lvlNum, &g.numberGoal, &g.oldGoal, &g.tryin}) *v = in.I32();
    g.lowGoal = in.Bool();
    g.powAdded = in.Bool();
    g.randmMultplier = in.F32();
    for (int* v : {&g.oneLimit, &g.relief, &g.scoreFiveh, &g.upCleared}) *v = in.I32();
    g.revieved = in.Bool();
    g.reviveOffered = in.Bool();
    g.barValue = in.F32();
    g.barMax = in.F32();
    g.handed = in.I32();
    for (std::uint64_t& v : g.rng) v = in.U64();
    // The reads above are not tested one by one; this single test answers for them all. It comes
    // before the value checks so that a short record is reported as short and not as holding a bad
    // value.
    if (!in.ok()) return "it ends before its last field";
    if (in.left() != 0) return "it has " + std::to_string(in.left()) + " bytes after its last field";
    if (in.badFlag()) return "a flag of it is neither 0 nor 1";
    return CheckValues(g, width);
}

}  // namespace numoriasave
