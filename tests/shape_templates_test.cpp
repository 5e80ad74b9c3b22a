// The shape templates as content: the shipped file keeps the roles the supply relies on, and
// a broken file is refused with one message naming the file, the entry and the fault.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/stackrise/StackriseScene.h"
#include "game/stackrise/ShapeRules.h"
#include "game/stackrise/ShapeTemplates.h"
#include "support/TestAssets.h"

namespace {

// Cells are [x, z] pairs, so the second number goes into z and y stays 0, the layout StepList
// sorts and subtracts in. The order of the cells is kept here; StepList does the sorting.
std::vector<eng::Vec3> Points(const ShapeTemplate& t) {
    std::vector<eng::Vec3> v;
    for (auto& c : t.cells) v.emplace_back(static_cast<float>(c[0]), 0.0f, static_cast<float>(c[1]));
    return v;
}

// Counts rows inclusively: z from 0 to 2 gives 2 - 0 + 1 = 3. The starting values 99 and -99 only
// work while each z lies between them.
int Rows(const ShapeTemplate& t) {
    int lo = 99, hi = -99;
    for (auto& c : t.cells) lo = std::min(lo, c[1]), hi = std::max(hi, c[1]);
    return hi - lo + 1;
}

// Turns the outcome of Parse into a string that can be compared. Only std::runtime_error is
// caught, so an exception of another kind escapes and fails the test.
std::string Message(const std::string& text) {
    try {
        ShapeTemplates::Parse(text, "shapes.json");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(accepted)";
}

// The shipped file as text, for cutting faults into it.
std::string ShippedText() {
    // Reads byte for byte, whitespace included, because Replace later searches for pieces with
    // their exact spacing.
    std::ifstream in(TestAssets() / ShapeTemplates::kFileName);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Changes the first occurrence only. If the piece is not found, the failure is recorded here and
// the text comes back unchanged, so a reformatted shapes file shows up as a missing piece and not
// just as a wrong message.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

}  // namespace

TEST(ShapeTemplatesFile, ShippedShapesKeepTheirRoles) {
    const auto& shapes = ShippedShapes();
    // Fatal on purpose: the loops below index up to 34.
    ASSERT_EQ(shapes.size(), 35u);
    struct Role {
        int from, to;
        std::size_t minCubes, maxCubes;
    };
    // Ranges are inclusive and may overlap. Shape 20 is checked twice, first as one of 1 to 21
    // with 2 to 4 cubes, then alone with exactly 4, because the supply forces that index as its
    // four-cube shape.
    const Role roles[] = {{0, 0, 1, 1}, {34, 34, 1, 1}, {1, 21, 2, 4}, {20, 20, 4, 4}, {22, 33, 4, 5}};
    for (const Role& r : roles)
        for (int i = r.from; i <= r.to; ++i) {
            EXPECT_EQ(shapes[i].index, i);
            EXPECT_GE(shapes[i].cells.size(), r.minCubes) << "shape " << i;
            EXPECT_LE(shapes[i].cells.size(), r.maxCubes) << "shape " << i;
        }

    // Every multi-cube shape is told apart from every other by its step list.
    std::set<std::vector<std::pair<int, int>>> seen;
    for (const auto& t : shapes) {
        // Shapes 0 and 34 are both one cube and have an empty step list, so they would count as
        // repeats of each other.
        if (t.cells.size() < 2) continue;
        std::vector<std::pair<int, int>> key;
        // Cells are whole numbers, so the casts lose nothing. Two across, [0,0] and [1,0], gives
        // the key (-1, 0); two upright gives (0, -1).
        for (auto& s : ShapeRules::StepList(Points(t))) key.emplace_back(int(s.x), int(s.z));
        EXPECT_TRUE(seen.insert(key).second) << "shape " << t.index << " repeats another";
    }

    // The tutorial's three shapes differ and each fits the three rows of its board.
    std::set<std::vector<std::array<int, 2>>> tutorial;
    for (int i : {13, 20, 22}) {
        tutorial.insert(shapes[i].cells);
        EXPECT_LE(Rows(shapes[i]), 3) << "shape " << i;
        ShapeRules::FitGrid threeRows;
        // The height is what limits the search: the loop below frees all nine rows of each column,
        // but rows from 3 up do not count.
        threeRows.height = 3;
        for (auto& col : threeRows.usable) col.fill(true);
        EXPECT_TRUE(ShapeRules::FindFit(threeRows, ShapeRules::StepList(Points(shapes[i])))) << i;
    }
    EXPECT_EQ(tutorial.size(), 3u);
}

TEST(ShapeTemplatesFile, BrokenFilesNameFileEntryAndFault) {
    const std::string good = ShippedText();
    // The untouched file has to pass first; otherwise a refusal below could come from something
    // other than the fault put in.
    ASSERT_EQ(Message(good), "(accepted)");
    struct Case {
        std::string text;
        std::string want;
    };
    // Each text carries one fault, and each wanted string is only the start of the message.
    // Entries are counted from 0. In the board-width case the cells run from x = 0 to x = 6, which
    // takes 7 columns where the board has 6.
    const Case cases[] = {
        {"{ not json", "shapes.json: not valid JSON"},
        {"[]", "shapes.json: expected an object with a \"shapes\" array"},
        {R"({"shapes": []})", "shapes.json: expected 35 shapes, found 0"},
        {Replace(good, R"("index": 7,)", R"("index": 6,)"), "shapes.json: shape 6: index is listed twice"},
        {Replace(good, R"("index": 7,)", R"("index": 35,)"), "shapes.json: entry 7: index 35 is outside 0 to 34"},
        {Replace(good, R"("index": 7,)", R"("index": "7",)"), "shapes.json: entry 7: \"index\" is missing or not"},
        {Replace(good, "[[0, 0], [1, 0]]", "[[0, 0], [1]]"), "shapes.json: shape 1: a cell is not a pair"},
        {Replace(good, "[[0, 0], [1, 0]]", "[[0, 0], [0, 0]]"), "shapes.json: shape 1: cell [0,0] is listed twice"},
        {Replace(good, "[[0, 0], [1, 0]]", "[]"), "shapes.json: shape 1: \"cells\" is missing or empty"},
        {Replace(good, "[[0, 0], [1, 0]]", "[[0, 0]]"), "shapes.json: shape 1: has 1 cubes, but a small shape"},
        {Replace(good, "[[0, 0], [1, 0]]", "[[0, 0], [0, 1]]"), "shapes.json: shape 2: is the same shape as shape 1"},
        {Replace(good, "[[0, 0], [1, 0], [2, 0], [3, 0], [4, 0]]", "[[0, 0], [1, 0], [2, 0], [3, 0], [6, 0]]"),
         "shapes.json: shape 26: does not fit the 6 x 9 board"},
        // Numbers past what their field or the parser holds: never wrapped round into range.
        {Replace(good, R"("index": 7,)", R"("index": 1e400,)"), "shapes.json: entry 7: number overflow parsing '1e400'"},
        {Replace(good, R"("index": 7,)", R"("index": 18446744073709551615,)"),
         "shapes.json: entry 7: index 18446744073709551615 is outside 0 to 34"},
        {Replace(good, "[[0, 0], [1, 0]]", "[[0, 0], [18446744073709551615, 0]]"),
         "shapes.json: shape 1: cell [18446744073709551615,0] is far off the grid"},
        // Huge or deeply nested cells: the message quotes only their start.
        {Replace(good, "[[0, 0], [1, 0]]", "[[0, 0], " + std::string(1000000, '[') + std::string(1000000, ']') + "]"),
         "shapes.json: entry 1: nested more than 16 levels deep"},
        {Replace(good, "[[0, 0], [1, 0]]", "[[0, 0], [" + std::string(300000, '7') + "]]"),
         "shapes.json: entry 1: number overflow parsing '777"},
        {Replace(good, "[[0, 0], [1, 0]]", "[[0, 0], [\"" + std::string(300000, 'a') + "\"]]"),
         "shapes.json: shape 1: a cell is not a pair of integers [x, z]: [\"aaa"},
    };
    for (const Case& c : cases) {
        const std::string got = Message(c.text);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test.
        EXPECT_EQ(got.rfind(c.want, 0), 0u) << "got: " << got.substr(0, 300) << "\nwant: " << c.want;
        // Some inputs hold up to two million extra characters; the limit shows that the message
        // does not carry them along.
        EXPECT_LT(got.size(), 300u) << c.want;
        EXPECT_EQ(got.find('\n'), std::string::npos) << got.substr(0, 300);
    }
}

TEST(ShapeTemplatesFile, MissingFileStopsTheSceneBeforeAnythingIsBuilt) {
    // The folder exists but has no shapes file, so it is the file that is missing and not the
    // directory.
    const auto dir = std::filesystem::temp_directory_path() / "stackrise-no-assets";
    std::filesystem::create_directories(dir);
    eng::Engine engine;
    try {
        RegisterStackriseScenes(engine, dir);
        ADD_FAILURE() << "a missing file was accepted";
    } catch (const std::runtime_error& e) {
        // The full path is wanted here, not just the file name, so the message tells which folder
        // was searched.
        EXPECT_NE(std::string(e.what()).find((dir / "shapes.json").string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
    }
    // The refused call must leave no trace in the engine, since the same engine is used again
    // below for a successful registration.
    EXPECT_FALSE(engine.HasScene("Stackrise"));
    EXPECT_EQ(engine.activeScene(), nullptr);
    // The folder handed in is the one read: the shipped one gives both scenes.
    RegisterStackriseScenes(engine, TestAssets());
    EXPECT_TRUE(engine.HasScene("Stackrise"));
    EXPECT_TRUE(engine.HasScene("BlockCutErase"));
}

TEST(ShapeTemplatesFile, MangledTextIsEitherAcceptedOrRefusedWithAMessage) {
    // Cut, doubled and swapped bytes of the shipped file: never a crash, never a silent half.
    const std::string good = ShippedText();
    // A fixed start value gives the same 400 texts on every run, so a failure can be repeated. It
    // must not be zero, because shifts and xors would then yield zero for ever.
    std::uint64_t x = 0x9e3779b97f4a7c15ULL;
    auto next = [&] {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        return x;
    };
    // Mostly characters that JSON itself uses, so that many edits get past the first syntax check.
    // The draws below use sizeof minus 1 to leave out the closing null character.
    const char alphabet[] = "{}[],:\"0123456789-. aeinsx";
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::string text = good;
        const int edits = 1 + static_cast<int>(next() % 4);
        // Erasing can use up the text, and the remainder by text.size() would then divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = next() % text.size();
            switch (next() % 3) {
                // Removes 1 to 8 bytes; erase stops at the end of the string, so a start near the
                // end is fine.
                case 0: text.erase(at, 1 + next() % 8); break;
                case 1: text.insert(at, 1, alphabet[next() % (sizeof alphabet - 1)]); break;
                default: text[at] = alphabet[next() % (sizeof alphabet - 1)]; break;
            }
        }
        try {
            const auto shapes = ShapeTemplates::Parse(text, "mangled.json");
            // An edit may be harmless, such as an added space. Whatever is accepted must still be
            // the complete set, each shape at the position of its index.
            ASSERT_EQ(shapes.size(), 35u);
            for (int i = 0; i < 35; ++i) ASSERT_EQ(shapes[i].index, i);
        } catch (const std::runtime_error& e) {
            ++refused;
            EXPECT_EQ(std::string(e.what()).rfind("mangled.json: ", 0), 0u) << e.what();
        }
    }
    // Keeps the test from passing emptily: if over three quarters of the texts were accepted, the
    // refusal branch would hardly have been tried.
    EXPECT_GT(refused, 100);
}
