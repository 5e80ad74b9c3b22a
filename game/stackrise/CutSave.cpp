/*
 * Turns the cells of a cut into a byte record and reads them back against the game they were
 * traced on. The record is the magic, an eight-byte mark, a count byte, then a column byte and a
 * row byte per cell. The mark is a hash of the game's own record, which the caller passes in both
 * when encoding and when decoding. Decoding checks the version, the shape, the mark and then the
 * cells, and stops at the first check that fails.
 */
#include "game/stackrise/CutSave.h"

namespace gamesave {
namespace {

constexpr char kMagic[4] = {'S', 'R', 'C', 'T'};
constexpr int kColumns = 6;
constexpr int kRows = 9;
// The magic, the mark, the count.
constexpr std::size_t kHead = sizeof kMagic + 8 + 1;

}  // namespace

std::string CutSlotName(const std::string& gameSlot) { return gameSlot + "/cut"; }

std::uint64_t RecordMark(std::string_view gameRecord) {
    // FNV-1a over the whole record: any rewrite of the game's record unties the cut.
    std::uint64_t h = 14695981039346656037ull;
    // Read as unsigned, so bytes above 127 hash alike whether or not the platform's char is
    // signed.
    for (unsigned char c : gameRecord) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string EncodeCut(std::uint64_t mark, const std::vector<Cell>& cells) {
    std::string out;
    EncodeCutInto(mark, cells, out);
    return out;
}

void EncodeCutInto(std::uint64_t mark, const std::vector<Cell>& cells, std::string& out) {
    out.assign(kMagic, sizeof kMagic);
    // Low byte first on any machine: a mark of 0x0102 is written as 02 01 and six zeros.
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(mark >> (8 * i)));
    // One byte is enough for a trace without repeats, which has at most 6 x 9 = 54 cells.
    out.push_back(static_cast<char>(cells.size()));
    for (const Cell& c : cells) {
        out.push_back(static_cast<char>(c.column));
        out.push_back(static_cast<char>(c.row));
    }
}

CutRead DecodeCut(int version, std::string_view bytes, std::uint64_t mark, const SavedGame& game) {
    CutRead out;
    // Drops the cells accepted so far, so a cut is read whole or not at all.
    auto fail = [&](std::string why) {
        out.cells.clear();
        out.problem = std::move(why);
        return out;
    };
    if (version != kCutFormatVersion)
        return fail("it was written in format " + std::to_string(version) + ", this game reads format " +
                    std::to_string(kCutFormatVersion));
    if (bytes.size() < kHead || bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
        return fail("it is not a cut");
    std::uint64_t stored = 0;
    for (int i = 0; i < 8; ++i) stored |= std::uint64_t{static_cast<unsigned char>(bytes[sizeof kMagic + i])} << (8 * i);
    const std::size_t count = static_cast<unsigned char>(bytes[kHead - 1]);
    // The exact length also keeps the reads below in bounds: three cubes need 13 + 6 = 19 bytes.
    if (count == 0 || bytes.size() != kHead + 2 * count)
        return fail("it is " + std::to_string(bytes.size()) + " bytes for " + std::to_string(count) + " cubes");
    // A stale cut leaves problem empty, so callers must look at the flag as well.
    if (stored != mark) {
        out.stale = true;
        return out;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Cell c{static_cast<unsigned char>(bytes[kHead + 2 * i]), static_cast<unsigned char>(bytes[kHead + 2 * i + 1])};
        const std::string at = "(" + std::to_string(c.column) + ", " + std::to_string(c.row) + ")";
        // Must come before the board lookup; unsigned bytes can't be negative, so upper limits
        // suffice.
        if (c.column >= kColumns || c.row >= kRows) return fail("cube " + at + " is off the board");
        for (const Cell& before : out.cells)
            if (before == c) return fail("cube " + at + " is traced twice");
        const Cube& k = game.board[static_cast<std::size_t>(c.column)][static_cast<std::size_t>(c.row)];
        if (!k.on || k.black) return fail("cube " + at + (k.on ? " is black" : " is not on the board"));
        out.cells.push_back(c);
    }
    return out;
}

}  // namespace gamesave
