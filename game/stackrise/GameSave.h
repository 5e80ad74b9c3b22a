// A block-puzzle game in progress as it stands at the end of a turn: every slot of the board,
// the offer, the counters, the tutorial's step and the game's random draws, so that a later
// launch goes on exactly there. Plain data with its byte form (a blob in the saved-game table
// of the preference file) and the checks a record must pass before a board is built from it.
// BoardManagerSave.cpp takes a game into this form and back.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace gamesave {

// Bumped whenever the byte form changes; a record of another version is not read.
inline constexpr int kFormatVersion = 1;

// One save per mode and scene: each mode's card on the home screen offers its own.
enum class Mode : std::uint8_t { Rising = 0, Static = 1, Levels = 2 };
inline constexpr int kModeCount = 3;
const char* ModeName(Mode mode);
// "Stackrise/rising": the slot of the saved-game table.
std::string SlotName(const std::string& scene, Mode mode);

// How a cube is coloured; the colours themselves are the cube's own.
enum class Colour : std::uint8_t { PlainDay, PlainNight, Power, BlackRising, BlackStatic, BlackNight };
inline constexpr int kColourCount = 6;

struct Cube {
    bool on = false;
    bool black = false;
    bool dbl = false;
    bool rowPow = false;
    bool columnPow = false;
    bool gravityPow = false;
    std::uint8_t sprite = 0;  // index into the cube's sprites
    Colour colour = Colour::PlainDay;
};

struct OfferedShape {
    int templ = 0;      // index of the template
    float x = 0;        // where it stands above the board
    bool shown = true;  // the tutorial hides some of the offer
    bool fits = true;   // the fit check's colour
};

// Up to three shapes, kept without the heap: a game is taken at the end of every turn.
struct Offer {
    std::array<OfferedShape, 3> shapes{};
    std::size_t count = 0;

    bool empty() const { return count == 0; }
    std::size_t size() const { return count; }
    // False, and nothing kept, once three are there.
    bool push_back(const OfferedShape& s) {
        if (count == shapes.size()) return false;
        shapes[count++] = s;
        return true;
    }
    OfferedShape& operator[](std::size_t i) { return shapes[i]; }
    const OfferedShape& operator[](std::size_t i) const { return shapes[i]; }
    OfferedShape* begin() { return shapes.data(); }
    OfferedShape* end() { return shapes.data() + count; }
    const OfferedShape* begin() const { return shapes.data(); }
    const OfferedShape* end() const { return shapes.data() + count; }
};

struct SavedGame {
    bool tetMode = false;
    bool staticMode = false;
    bool levelMode = false;
    int lvlNum = 0;
    int height = 9;
    std::array<std::array<Cube, 9>, 6> board{};  // [column][row]
    Offer offer;
    bool filled = false;
    int onerLimit = 0, oner = 0, fourer = 0, miniminor = 0;
    int score = 0, scoreFiveh = 0, nextScore = 0, stage = 0;
    float barValue = 0, barMax = 0;
    int coinsInFlight = 0;     // their points reach the bar after the resume
    bool glowPending = false;  // the stage check of the last glow is still to come
    int upCleared = 0, comboCounter = 0;
    float comboPitch = 0, comboVolume = 0;
    eng::Vec2 comboBox{0.0f};
    float charge = 0;
    bool pwrShown = true;
    bool revieved = false, gravityPowered = false, powAdded = false, gameplayStarted = false;
    int blackCount = 0, powerupCount = 0, noMatchCounter = 0;
    bool tutoing = false;
    int handed = 0, tutoed = 0;
    bool endTutoPending = false;  // the tutorial's last caption or the miss hint is still up
    float effectZ = 0;
    std::string bestLine;
    std::array<std::uint64_t, 4> rng{};

    Mode mode() const { return levelMode ? Mode::Levels : tetMode ? Mode::Rising : Mode::Static; }
};

// The bar maximum a game of this mode, stage and level has at the end of a turn.
float BarMaxOf(const SavedGame& g);

std::string Encode(const SavedGame& game);
// The same into out, whose room is reused.
void EncodeInto(const SavedGame& game, std::string& out);
// The checksum that closes a record, over all the bytes before it (four bytes, low first).
std::uint32_t Checksum(std::string_view body);
// Reads and checks a record: empty when it holds a game that can be played on, else what is
// wrong with it (for the one warning). templateSteps are the step lists of the templates the
// offer may name, by index: one shape on offer must still fit the board. out is only
// complete on success.
std::string Decode(std::string_view bytes, const std::vector<std::vector<eng::Vec3>>& templateSteps,
                   SavedGame& out);

}  // namespace gamesave
