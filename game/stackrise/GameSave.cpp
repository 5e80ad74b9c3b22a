/*
 * Turns a SavedGame into a flat byte record and back, and refuses a record that play could not go
 * on from. EncodeInto writes the fields in one fixed order and closes them with a checksum; Decode
 * opens the record, reads the fields in that same order, then passes the result to CheckValues and
 * CheckBoard. Those run in that order because the board check indexes templates by numbers the
 * value check has bounded. An empty string means success throughout, any other text is the reason
 * for refusal.
 */
#include "game/stackrise/GameSave.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/stackrise/StackriseKeys.h"
#include "game/common/RecordBytes.h"
#include "game/stackrise/ShapeRules.h"

namespace gamesave {
namespace {

// Four chars without a closing zero, so sizeof gives exactly the four bytes that go in front of
// the record.
constexpr char kMagic[4] = {'S', 'R', 'S', 'G'};
// Must equal the room in Offer, whose push_back drops a fourth shape.
constexpr std::size_t kMaxOffer = 3;
constexpr std::size_t kMaxBestLine = 64;
// These must match SavedGame::board, 6 columns of 9 rows, since CheckBoard indexes the array with
// them.
constexpr int kColumns = 6;
constexpr int kRows = 9;
// Rows cleared in one unbroken combo: each of them is worth 25 points at every collapse.
constexpr int kMaxCombo = 100'000;

using recordbytes::Reader;
using recordbytes::Writer;
using recordbytes::Outside;
using recordbytes::OutsideF;

std::string Slot(int c, int r) { return "(" + std::to_string(c) + ", " + std::to_string(r) + ")"; }

std::string CheckValues(const SavedGame& g, std::size_t templateCount) {
    // Exactly one of the two flags must be set. levelMode comes on top of either, and mode() looks
    // at it first.
    if (g.tetMode == g.staticMode) return "its mode is neither rising nor static";
    const int countMax = PrefKeys::CountMax;
    const int slots = kColumns * kRows;
    // The whole list is built before the loop starts, so every range is tested and the earliest
    // failure in list order is the one reported. Later checks can then count on level, height and
    // stage being in range.
    for (const std::string& why : {
             Outside("level", g.lvlNum, 0, countMax),
             Outside("height", g.height, 1, kRows),
             Outside("shape limit", g.onerLimit, 0, countMax),
             Outside("single-cube run", g.oner, 0, countMax),
             Outside("four-cube run", g.fourer, 0, countMax),
             Outside("small-shape run", g.miniminor, 0, countMax),
             // Beyond any player, and far enough below the top of an int that the points of
             // the turns to come still add up: a turn's points grow with the combo.
             Outside("score", g.score, 0, countMax),
             Outside("next supply score", g.scoreFiveh, 0, countMax),
             Outside("next milestone", g.nextScore, 0, 64),
             Outside("stage", g.stage, 0, PrefKeys::StageMax),
             Outside("coins in flight", g.coinsInFlight, 0, slots),
             Outside("combo", g.upCleared, 0, kMaxCombo),
             Outside("combo counter", g.comboCounter, 0, 3),
             // The counts only steer which kinds are rolled; they drift a little from the board.
             Outside("black count", g.blackCount, -slots, slots + 2),
             Outside("power count", g.powerupCount, -slots, slots + 2),
             Outside("miss count", g.noMatchCounter, 0, 3),
             Outside("tutorial step", g.handed, 0, 4),
             Outside("tutorial mark", g.tutoed, 0, 1),
             OutsideF("bar value", g.barValue, 0, g.barMax),
             OutsideF("power-up charge", g.charge, 0, 1),
             OutsideF("combo pitch", g.comboPitch, 0, 10),
             OutsideF("combo volume", g.comboVolume, 0, 10),
             OutsideF("combo caption width", g.comboBox.x, 0, 4000),
             OutsideF("combo caption height", g.comboBox.y, 0, 4000),
             OutsideF("sweep depth", g.effectZ, -50, 50),
         }) {
        if (!why.empty()) return why;
    }
    if (g.staticMode && g.height != kRows) return "its height " + std::to_string(g.height) + " is not 9 in the static mode";
    // The bar value above was only held against the record's own maximum, so that maximum must
    // itself be the one the mode and stage give. Rising at stage 3, for example, wants 80 + 60 =
    // 140.
    if (const float want = BarMaxOf(g); g.barMax != want) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "its bar maximum %g is not the %g of its mode and stage", static_cast<double>(g.barMax),
                      static_cast<double>(want));
        return buf;
    }
    if (g.tutoing && g.handed == 0) return "its tutorial runs without a step";
    // The writer keeps no more; a longer one would not write back as it was read.
    if (g.bestLine.size() > kMaxBestLine)
        return "its best-score line is " + std::to_string(g.bestLine.size()) + " bytes, more than 64";
    // A default SavedGame has this state, so a game whose random state was never filled in is
    // refused.
    if (g.rng == std::array<std::uint64_t, 4>{}) return "its random state is all zero";
    if (g.offer.empty()) return "it offers no shape";
    for (const OfferedShape& s : g.offer) {
        // The negative test comes before the cast, which would turn -1 into a huge index.
        // CheckBoard uses templ as an index without testing it again.
        if (s.templ < 0 || static_cast<std::size_t>(s.templ) >= templateCount)
            return "its offer names template " + std::to_string(s.templ) + " of " + std::to_string(templateCount);
        if (std::string why = OutsideF("offer position", s.x, -5, 10); !why.empty()) return why;
    }
    return {};
}

// Call only after CheckValues has passed, as the offer's template numbers index templateSteps
// directly.
std::string CheckBoard(const SavedGame& g, const std::vector<std::vector<eng::Vec3>>& templateSteps) {
    int on = 0;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            const Cube& k = g.board[c][r];
            const std::string at = "cube " + Slot(c, r);
            if (k.black && k.dbl) return at + " is both black and double";
            if (k.rowPow && k.columnPow) return at + " carries both power marks";
            // Black, double and the row or column mark exclude one another; gravityPow is not part
            // of this rule and may accompany any of them.
            if ((k.black || k.dbl) && (k.rowPow || k.columnPow)) return at + " is " + (k.black ? "black" : "double") + " and carries a power mark";
            // Pictures 0, 2, 3 and 4 pass.
            if (k.sprite > 4 || k.sprite == 1) return at + " has no picture " + std::to_string(k.sprite);
            if (static_cast<int>(k.colour) >= kColourCount)
                return at + " has no colour " + std::to_string(static_cast<int>(k.colour));
            on += k.on ? 1 : 0;
        }
    }
    if (on == 0) return "its board is empty";

    // The turn ended because a shape on offer had a place: the board must still give it one.
    ShapeRules::FitGrid grid;
    // A place counts as usable when its cube is on and not black, so a board full of black cubes
    // fits nothing.
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) grid.usable[c][r] = g.board[c][r].on && !g.board[c][r].black;
    for (const OfferedShape& s : g.offer)
        if (ShapeRules::FindFit(grid, templateSteps[static_cast<std::size_t>(s.templ)])) return {};
    return "no shape on offer fits its board";
}

}  // namespace

// SlotName builds the table key from these words, so changing one leaves games saved under the old
// key out of reach.
const char* ModeName(Mode mode) {
    switch (mode) {
        case Mode::Rising: return "rising";
        case Mode::Static: return "static";
        case Mode::Levels: return "levels";
    }
    return "rising";
}

std::string SlotName(const std::string& scene, Mode mode) { return scene + "/" + ModeName(mode); }

// Level mode outranks the other flags: 20 a level up to 4 (level 4 gives 80), 15 a level up to 9
// (level 9 gives 135), then a flat 150. Rising grows by 20 a stage up to stage 9 (260), then by 10
// from stage 10 (280). Static starts at 100 and grows by 10.
float BarMaxOf(const SavedGame& g) {
    if (g.levelMode) {
        if (g.lvlNum <= 4) return static_cast<float>(g.lvlNum) * 20.0f;
        if (g.lvlNum <= 9) return static_cast<float>(g.lvlNum) * 15.0f;
        return 150.0f;
    }
    if (g.tetMode) return g.stage <= 9 ? 80.0f + 20.0f * g.stage : 180.0f + 10.0f * g.stage;
    return 100.0f + 10.0f * g.stage;
}

std::uint32_t Checksum(std::string_view body) { return recordbytes::Checksum(body); }

std::string Encode(const SavedGame& g) {
    std::string out;
    EncodeInto(g, out);
    return out;
}

// The order and width of these writes are the format. Nothing in the record names a field, so any
// change here needs the same change in Decode.
void EncodeInto(const SavedGame& g, std::string& out) {
    Writer w(out);
    w.Raw(kMagic, sizeof kMagic);
    w.Bool(g.tetMode);
    w.Bool(g.staticMode);
    w.Bool(g.levelMode);
    w.I32(g.lvlNum);
    w.I32(g.height);
    for (const auto& column : g.board) {
        for (const Cube& k : column) {
            // Six flags share one byte: a cube that is on with a row mark gives 1 + 8 = 9, and all
            // six together give 63, the highest value Decode accepts.
            w.U8(static_cast<std::uint8_t>((k.on ? 1 : 0) | (k.black ? 2 : 0) | (k.dbl ? 4 : 0) | (k.rowPow ? 8 : 0) |
                                           (k.columnPow ? 16 : 0) | (k.gravityPow ? 32 : 0)));
            w.U8(k.sprite);
            w.U8(static_cast<std::uint8_t>(k.colour));
        }
    }
    w.U8(static_cast<std::uint8_t>(g.offer.size()));
    for (const OfferedShape& s : g.offer) {
        w.I32(s.templ);
        w.F32(s.x);
        w.Bool(s.shown);
        w.Bool(s.fits);
    }
    w.Bool(g.filled);
    for (int v : {g.onerLimit, g.oner, g.fourer, g.miniminor, g.score, g.scoreFiveh, g.nextScore, g.stage}) w.I32(v);
    w.F32(g.barValue);
    w.F32(g.barMax);
    w.I32(g.coinsInFlight);
    w.Bool(g.glowPending);
    w.I32(g.upCleared);
    w.I32(g.comboCounter);
    for (float v : {g.comboPitch, g.comboVolume, g.comboBox.x, g.comboBox.y, g.charge}) w.F32(v);
    for (bool v : {g.pwrShown, g.revieved, g.gravityPowered, g.powAdded, g.gameplayStarted}) w.Bool(v);
    for (int v : {g.blackCount, g.powerupCount, g.noMatchCounter}) w.I32(v);
    w.Bool(g.tutoing);
    w.I32(g.handed);
    w.I32(g.tutoed);
    w.Bool(g.endTutoPending);
    w.F32(g.effectZ);
    // A longer line is cut, so 70 bytes are stored as 64. That keeps the length within its single
    // byte and within what CheckValues allows.
    const std::size_t best = std::min(g.bestLine.size(), kMaxBestLine);
    w.U8(static_cast<std::uint8_t>(best));
    w.Raw(g.bestLine.data(), best);
    for (std::uint64_t v : g.rng) w.U64(v);
    // Must stay the last write: the sum is taken over the bytes so far, before its own four are
    // added.
    w.U32(Checksum(w.bytes()));
}

std::string Decode(std::string_view bytes, const std::vector<std::vector<eng::Vec3>>& templateSteps, SavedGame& g) {
    std::string_view fields;
    // A record refused here leaves g as it was; g is reset only afterwards, and a later refusal
    // leaves it partly filled.
    if (std::string why = recordbytes::OpenRecord(bytes, kMagic, fields); !why.empty()) return why;
    Reader in(fields);
    g = SavedGame{};
    g.tetMode = in.Bool();
    g.staticMode = in.Bool();
    g.levelMode = in.Bool();
    g.lvlNum = in.I32();
    g.height = in.I32();
    for (auto& column : g.board) {
        for (Cube& k : column) {
            const std::uint8_t f = in.U8();
            if (f > 63) return "a cube of its board holds unknown marks";
            k.on = f & 1;
            k.black = f & 2;
            k.dbl = f & 4;
            k.rowPow = f & 8;
            k.columnPow = f & 16;
            k.gravityPow = f & 32;
            k.sprite = in.U8();
            // The enum has a fixed one-byte base, so any byte can be held until CheckBoard
            // compares it with kColourCount.
            k.colour = static_cast<Colour>(in.U8());
        }
    }
    const std::size_t offered = in.U8();
    // Tested before the loop, because push_back would silently lose a fourth shape and the record
    // would seem to hold three.
    if (offered > kMaxOffer) return "it offers " + std::to_string(offered) + " shapes, more than 3";
    for (std::size_t i = 0; i < offered; ++i) {
        OfferedShape s;
        s.templ = in.I32();
        s.x = in.F32();
        s.shown = in.Bool();
        s.fits = in.Bool();
        g.offer.push_back(s);
    }
    g.filled = in.Bool();
    // The order in these lists must follow the matching lists in EncodeInto; two swapped ints
    // would often still pass the range checks.
    for (int* v : {&g.onerLimit, &g.oner, &g.fourer, &g.miniminor, &g.score, &g.scoreFiveh, &g.nextScore, &g.stage})
        *v = in.I32();
    g.barValue = in.F32();
    g.barMax = in.F32();
    g.coinsInFlight = in.I32();
    g.glowPending = in.Bool();
    g.upCleared = in.I32();
    g.comboCounter = in.I32();
    for (float* v : {&g.comboPitch, &g.comboVolume, &g.comboBox.x, &g.comboBox.y, &g.charge}) *v = in.F32();
    for (bool* v : {&g.pwrShown, &g.revieved, &g.gravityPowered, &g.powAdded, &g.gameplayStarted}) *v = in.Bool();
    for (int* v : {&g.blackCount, &g.powerupCount, &g.noMatchCounter}) *v = in.I32();
    g.tutoing = in.Bool();
    g.handed = in.I32();
    g.tutoed = in.I32();
    g.endTutoPending = in.Bool();
    g.effectZ = in.F32();
    g.bestLine = in.Str();
    for (std::uint64_t& v : g.rng) v = in.U64();
    // Running short is asked about once, after the last read, and before the other tests, which
    // mean little on a cut record.
    if (!in.ok()) return "it ends before the game does";
    if (in.left() != 0) return "it has " + std::to_string(in.left()) + " bytes past the game";
    if (in.badFlag()) return "a flag of it is neither 0 nor 1";

    if (std::string why = CheckValues(g, templateSteps.size()); !why.empty()) return why;
    return CheckBoard(g, templateSteps);
}

}  // namespace gamesave
