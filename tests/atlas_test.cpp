// The sprite atlas: baked from what the games registered and nothing else; the puzzle's
// pictures all there, drawn, apart and shaped as promised; a picture too big is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/PictureCanvas.h"
#include "engine/render/SpriteAtlas.h"
#include "game/common/GameList.h"
#include "game/stackrise/StackriseGame.h"
#include "support/TestAssets.h"

namespace {

// Bakes sprite atlases and checks where the pictures land and what their pixels hold. Some tests
// read one shared atlas baked from the puzzle's registered pictures; others register a few plain
// pictures by hand, so that sizes, order and colours can be worked out beforehand. The helpers
// turn a region's texture coordinates back into pixel positions, then index a bitmap of four bytes
// a pixel, stored row after row with alpha last. Further tests cover bakes that must fail, draw
// functions that throw, and a bake running in the background.
const std::vector<std::string> kPromised{
    "white", "cube", "cube_row", "cube_column", "cube_double", "cube_black", "cube_lock", "num1", "num2",
    "num3", "num4", "num5", "tile", "coin", "hand", "sound_on", "sound_off", "night", "day",
    "powerup", "ring", "disc", "panel", "bar", "arrow", "star", "glow", "particle", "trophy",
    "home", "restart", "play", "close", "settings", "return", "PlayImg"};

// Adding a half rounds to the nearest pixel. A float coordinate can come back a hair below the
// whole number, and plain truncation would then land one pixel short. With a width of 1024, u =
// 0.25 gives int(256.5) = 256.
int PixelX(const eng::SpriteAtlas& a, float u) { return int(u * a.width() + 0.5f); }
int PixelY(const eng::SpriteAtlas& a, float v) { return int(v * a.height() + 0.5f); }

// Alpha at a point of a region given as a fraction of its width and height.
int AlphaAt(const eng::SpriteAtlas& a, const eng::AtlasRegion& r, float fx, float fy) {
    // The min keeps a fraction of 1 inside the region: for w = 20, fx = 0.5 gives column 10, while
    // fx = 1 would give 20, one past the end, and is held at 19.
    int x = PixelX(a, r.u0) + std::min(int(fx * r.w), r.w - 1);
    int y = PixelY(a, r.v0) + std::min(int(fy * r.h), r.h - 1);
    return a.pixels()[(size_t(y) * a.width() + x) * 4 + 3];
}

// The atlas of the puzzle's registered pictures, baked once per test process.
const eng::SpriteAtlas& PuzzleAtlas() {
    // A static local is built on the first call and kept. The engine and the game list die when
    // the lambda returns, so the atlas must not depend on them afterwards.
    static const eng::SpriteAtlas atlas = [] {
        eng::Engine engine;
        GameList games(engine, TestAssets());
        RegisterStackriseGame(games);
        return eng::SpriteAtlas(engine.content().pictures());
    }();
    return atlas;
}

// Share of opaque pixels in a region: a blank or clipped picture gives itself away.
double Coverage(const eng::SpriteAtlas& a, const eng::AtlasRegion& r) {
    // Needs a region with w and h above zero, since their product is the divisor. Alpha must
    // exceed 128 to count, so the fainter pixels of a soft edge are taken as clear.
    int x0 = PixelX(a, r.u0), y0 = PixelY(a, r.v0), opaque = 0;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            opaque += a.pixels()[(size_t(y0 + y) * a.width() + x0 + x) * 4 + 3] > 128;
    return double(opaque) / (r.w * r.h);
}

// Looks up the promised names, checks their regions against the bitmap, then compares all regions
// in pairs, including pictures that are not on the promised list.
TEST(SpriteAtlas, ThePuzzleRegistersEveryPromisedPictureInsideTheBitmapWithoutOverlap) {
    const eng::SpriteAtlas& a = PuzzleAtlas();
    // Fatal on failure, because the pixel helpers index by width and height without a bounds
    // check.
    ASSERT_EQ(a.pixels().size(), size_t(a.width()) * a.height() * 4);
    for (const std::string& name : kPromised) {
        const eng::AtlasRegion* r = a.Find(name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_GE(r->u0, 0.0f) << name;
        EXPECT_GE(r->v0, 0.0f) << name;
        EXPECT_LE(r->u1, 1.0f) << name;
        EXPECT_LE(r->v1, 1.0f) << name;
        // u1 and v1 mark the first pixel past the region, so the difference is exactly the size: a
        // picture 20 wide starting at column 2 ends at 22.
        EXPECT_EQ(PixelX(a, r->u1) - PixelX(a, r->u0), r->w) << name;
        EXPECT_EQ(PixelY(a, r->v1) - PixelY(a, r->v0), r->h) << name;
    }
    std::vector<std::string> names = a.Names();
    // Names come back in alphabetical order, whatever the order of registration.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t j = i + 1; j < names.size(); ++j) {
            const eng::AtlasRegion& p = *a.Find(names[i]);
            const eng::AtlasRegion& q = *a.Find(names[j]);
            // Two boxes are apart when one ends at or before the other's start on either axis.
            // Touching edges are allowed, since the end coordinate lies outside the box. Starting
            // j at i + 1 tests a pair once and never a picture against itself.
            bool apart = p.u1 <= q.u0 || q.u1 <= p.u0 || p.v1 <= q.v0 || q.v1 <= p.v0;
            EXPECT_TRUE(apart) << names[i] << " overlaps " << names[j];
        }
    }
    EXPECT_EQ(a.Find("no_such_picture"), nullptr);
}

// Bounds the opaque share from both sides: 2% or less counts as blank, 97% or more as a filled
// box. In a 100 x 100 picture that asks for more than 200 and fewer than 9700 opaque pixels.
TEST(SpriteAtlas, PicturesAreDrawnAndFitTheirRegion) {
    const eng::SpriteAtlas& a = PuzzleAtlas();
    for (const std::string& name : a.Names()) {
        const eng::AtlasRegion& r = *a.Find(name);
        double cover = Coverage(a, r);
        EXPECT_GT(cover, 0.02) << name << " is blank";
        // The white picture is exempt from the upper bound, and its centre is checked after the
        // loop instead.
        if (name == "white") continue;
        // The loop runs over the names in the atlas, so this branch applies if a card is
        // registered and does not demand one.
        if (name == "card") {
            // A card fills its box but for its round corners.
            for (auto [fx, fy] : {std::pair{0.0f, 0.0f}, {0.999f, 0.0f}, {0.0f, 0.999f}, {0.999f, 0.999f}})
                EXPECT_LT(AlphaAt(a, r, fx, fy), 16) << name << " corner " << fx << "," << fy;
            continue;
        }
        EXPECT_LT(cover, 0.97) << name << " fills its whole box";
    }
    const eng::AtlasRegion& white = *a.Find("white");
    EXPECT_EQ(AlphaAt(a, white, 0.5f, 0.5f), 255);
}

// Samples the centre, a point near the v0 edge and the four corners. The numbered cube is
// included, so a digit must not punch a hole in the middle.
TEST(SpriteAtlas, CubeIsOpaqueInTheMiddleAndClearInTheCorners) {
    const eng::SpriteAtlas& a = PuzzleAtlas();
    for (const char* name : {"cube", "cube_row", "num3", "tile", "panel"}) {
        const eng::AtlasRegion& r = *a.Find(name);
        EXPECT_GT(AlphaAt(a, r, 0.5f, 0.5f), 240) << name;
        EXPECT_GT(AlphaAt(a, r, 0.5f, 0.15f), 240) << name;
        for (auto [fx, fy] : {std::pair{0.0f, 0.0f}, {0.99f, 0.0f}, {0.0f, 0.99f}, {0.99f, 0.99f}})
            EXPECT_LT(AlphaAt(a, r, fx, fy), 16) << name << " corner " << fx << "," << fy;
    }
    // The cube is drawn near white so a tint keeps its colour, but not flat: it has a bevel.
    const eng::AtlasRegion& cube = *a.Find("cube");
    int x0 = PixelX(a, cube.u0), y0 = PixelY(a, cube.v0);
    int lo = 255, hi = 0;
    // Walks down the middle column, leaving out an eighth of the height at both ends so that the
    // outline does not count towards the contrast. A cube 128 high is read from row 16 to row 111.
    for (int y = cube.h / 8; y < cube.h * 7 / 8; ++y) {
        // Reads the first colour byte alone, which stands for brightness as long as the cube is
        // close to grey.
        int g = a.pixels()[(size_t(y0 + y) * a.width() + x0 + cube.w / 2) * 4];
        lo = std::min(lo, g), hi = std::max(hi, g);
    }
    EXPECT_GT(hi, 235);
    EXPECT_GT(hi - lo, 30);
}

TEST(SpriteAtlas, MarkedCubesDifferFromThePlainCube) {
    const eng::SpriteAtlas& a = PuzzleAtlas();
    // Mean colour difference per channel, ignoring alpha. Both regions are walked with the size of
    // the first, so the two pictures must be equally large or the second is read outside its box.
    // If 10 pixels of a 10 x 10 picture differ by 120 in all three channels, the sum is 3600 and
    // the result 3600 / 300 = 12.
    auto diff = [&](const char* x, const char* y) {
        const eng::AtlasRegion& p = *a.Find(x);
        const eng::AtlasRegion& q = *a.Find(y);
        long sum = 0;
        for (int yy = 0; yy < p.h; ++yy)
            for (int xx = 0; xx < p.w; ++xx)
                for (int k = 0; k < 3; ++k)
                    sum += std::abs(a.pixels()[(size_t(PixelY(a, p.v0) + yy) * a.width() + PixelX(a, p.u0) + xx) * 4 + k] -
                                    a.pixels()[(size_t(PixelY(a, q.v0) + yy) * a.width() + PixelX(a, q.u0) + xx) * 4 + k]);
        return double(sum) / (p.w * p.h * 3);
    };
    const char* marked[] = {"cube_row", "cube_column", "cube_double", "cube_black",
                            "num1", "num2", "num3", "num4", "num5"};
    for (const char* m : marked) EXPECT_GT(diff("cube", m), 4.0) << m;
    EXPECT_GT(diff("cube_row", "cube_column"), 4.0);
    // Compares the digits with one another, ten pairs in all. The temporary strings live until the
    // end of the full expression, so the c_str pointers stay valid during the call.
    for (int i = 1; i <= 5; ++i)
        for (int j = i + 1; j <= 5; ++j)
            EXPECT_GT(diff(("num" + std::to_string(i)).c_str(), ("num" + std::to_string(j)).c_str()), 2.0)
                << i << " vs " << j;
}

// An empty picture list is valid input: the bake succeeds with no rows and no pixels, and lookups
// return null rather than throwing.
TEST(SpriteAtlas, AnEngineWithNothingRegisteredHasNoPictures) {
    eng::Engine engine;
    EXPECT_TRUE(engine.content().pictures().empty());
    const eng::SpriteAtlas a(engine.content().pictures());
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(a.Names().empty());
    EXPECT_TRUE(a.pixels().empty());
    EXPECT_EQ(a.height(), 0);
    for (const char* name : {"cube", "white", "PlayImg", "particle"}) EXPECT_EQ(a.Find(name), nullptr) << name;
}

TEST(SpriteAtlas, HoldsWhatAGameRegisteredAndNothingElse) {
    eng::Content content;
    // Two tall pictures and a short one between them: the tall ones share the first shelf,
    // in the order registered.
    EXPECT_TRUE(content.AddPicture("red", 20, 30, [](eng::pic::Canvas& c) {
        // The shape function gives a signed distance, negative inside the shape. A constant -1000
        // puts every pixel deep inside, so the colour fills the box right to its edges.
        c.Fill([](eng::Vec2) { return -1e3f; }, eng::Color(1, 0, 0));
    }));
    EXPECT_TRUE(content.AddPicture("dot", 8, 8, [](eng::pic::Canvas& c) {
        c.Fill([](eng::Vec2 p) { return eng::pic::Circle(p, eng::Vec2(0), 0.5f); }, eng::pic::Grey(1));
    }));
    EXPECT_TRUE(content.AddPicture("blue", 10, 30, [](eng::pic::Canvas& c) {
        c.Fill([](eng::Vec2) { return -1e3f; }, eng::Color(0, 0, 1));
    }));
    const eng::SpriteAtlas a(content.pictures());
    // Alphabetical order here, which differs from both the order registered and the order on the
    // shelf.
    EXPECT_EQ(a.Names(), (std::vector<std::string>{"blue", "dot", "red"}));
    EXPECT_EQ(a.width(), 1024);
    // The tallest picture has 30 rows and the padding adds 4. The 8-row dot fits beside the tall
    // ones; a shelf of its own would raise the total.
    EXPECT_EQ(a.height(), 34) << "one shelf, as tall as the tallest picture and its padding";
    const eng::AtlasRegion& red = *a.Find("red");
    const eng::AtlasRegion& blue = *a.Find("blue");
    const eng::AtlasRegion& dot = *a.Find("dot");
    EXPECT_EQ(red.w, 20);
    EXPECT_EQ(red.h, 30);
    EXPECT_LT(red.u0, blue.u0) << "pictures of one height keep their order";
    EXPECT_LT(blue.u0, dot.u0) << "taller pictures come first";
    // The flags describe the pixels: red covers its whole box but is not white, while the dot
    // leaves its corners clear and so is not opaque.
    EXPECT_TRUE(red.opaque);
    EXPECT_FALSE(red.white);
    EXPECT_FALSE(dot.opaque);
    // Reads channel k at the middle of a region; for red, 20 x 30, that is column 10, row 15.
    auto pixel = [&](const eng::AtlasRegion& r, int k) {
        return a.pixels()[(size_t(PixelY(a, r.v0) + r.h / 2) * a.width() + PixelX(a, r.u0) + r.w / 2) * 4 + k];
    };
    EXPECT_EQ(pixel(red, 0), 255);
    EXPECT_EQ(pixel(red, 2), 0);
    EXPECT_EQ(pixel(blue, 0), 0);
    EXPECT_EQ(pixel(blue, 2), 255);
    EXPECT_EQ(AlphaAt(a, dot, 0.5f, 0.5f), 255);
    EXPECT_EQ(AlphaAt(a, dot, 0.0f, 0.0f), 0);
}

TEST(SpriteAtlas, TheFirstRegistrationOfANameWins) {
    eng::Content content;
    auto grey = [](float v) {
        // The shade is captured by value because the returned function is called later, when
        // grey's own parameter is gone.
        return [v](eng::pic::Canvas& c) { c.Fill([](eng::Vec2) { return -1e3f; }, eng::pic::Grey(v)); };
    };
    EXPECT_TRUE(content.AddPicture("panel", 16, 16, grey(1)));
    // A repeated name is refused by returning false, not by throwing. The second picture differs
    // in size and shade, so the checks below can tell which of the two was kept.
    EXPECT_FALSE(content.AddPicture("panel", 64, 32, grey(0.5f)));
    ASSERT_EQ(content.pictures().size(), 1u);
    const eng::SpriteAtlas a(content.pictures());
    const eng::AtlasRegion& panel = *a.Find("panel");
    EXPECT_EQ(panel.w, 16);
    EXPECT_EQ(panel.h, 16);
    EXPECT_TRUE(panel.white);

    EXPECT_THROW(content.AddPicture("", 8, 8, grey(1)), std::invalid_argument);
    // Unusable arguments, such as a width of 0 or a missing draw function, throw at registration,
    // before any bake.
    EXPECT_THROW(content.AddPicture("tiny", 0, 8, grey(1)), std::invalid_argument);
    EXPECT_THROW(content.AddPicture("blank", 8, 8, nullptr), std::invalid_argument);
}

TEST(SpriteAtlas, APictureThatDoesNotFitIsNamed) {
    auto fill = [](eng::pic::Canvas& c) { c.Fill([](eng::Vec2) { return -1e3f; }, eng::pic::Grey(1)); };
    // Bakes and hands back the text of the runtime_error. An exception of another type passes
    // through and fails the test.
    auto failure = [](const eng::Content& content) -> std::string {
        try {
            eng::SpriteAtlas atlas(content.pictures());
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    };
    eng::Content wide;
    wide.AddPicture("fine", 64, 64, fill);
    // At 1100 pixels this is wider than the 1024-pixel page. The picture registered before it does
    // fit, so the message has to single out the right one.
    wide.AddPicture("banner", 1100, 40, fill);
    const std::string tooWide = failure(wide);
    EXPECT_NE(tooWide.find("'banner' (1100 x 40) does not fit"), std::string::npos) << tooWide;

    // Seven shelves of three 300-pixel pictures need more than the page's 2048 rows: the
    // first picture of the seventh shelf is the one that does not fit.
    eng::Content tall;
    // Three 300-pixel pictures fit across 1024 pixels and four do not. Six shelves therefore take
    // big0 to big17, and big18 opens a seventh, which would need at least 7 x 300 = 2100 rows.
    for (int i = 0; i < 19; ++i) tall.AddPicture("big" + std::to_string(i), 300, 300, fill);
    const std::string tooTall = failure(tall);
    EXPECT_NE(tooTall.find("'big18'"), std::string::npos) << tooTall;

    // Baked in the background, the failure comes with the result.
    EXPECT_THROW(eng::BakeAtlasInBackground(wide).get(), std::runtime_error);
}

// Draw functions run on worker threads: one that throws must not end the program (an exception
// leaving a thread does) nor cost the other pictures. Whichever thread drew it, it comes back as
// one warning naming the picture and what was thrown, and the picture is left transparent.
TEST(SpriteAtlas, ADrawFunctionThatThrowsLeavesOnlyItsPictureBlankWithOneWarning) {
    auto fill = [](eng::pic::Canvas& c) { c.Fill([](eng::Vec2) { return -1e3f; }, eng::pic::Grey(1)); };
    eng::Content content;
    // More pictures than workers, so the throwing ones land on helper threads as well.
    for (int i = 0; i < 40; ++i) {
        // One picture throws a standard exception, whose text can be reported, and another a bare
        // int, which carries none. The two have to be caught in different ways.
        const std::string name = "pic" + std::to_string(i);
        if (i == 7)
            content.AddPicture(name, 20, 20, [](eng::pic::Canvas&) { throw std::runtime_error("radius below zero"); });
        else if (i == 31)
            content.AddPicture(name, 20, 20, [](eng::pic::Canvas&) { throw 42; });
        else
            content.AddPicture(name, 20, 20, fill);
    }
    std::vector<std::pair<eng::LogLevel, std::string>> logged;
    // The sink holds a reference to the local list, so the previous sink is put back before the
    // test ends.
    auto previous = eng::Log::SetSink([&](eng::LogLevel level, std::string_view line) { logged.emplace_back(level, line); });
    std::optional<eng::SpriteAtlas> atlas;
    // The optional lets the atlas be built inside the macro and still be used after it.
    EXPECT_NO_THROW(atlas.emplace(content.pictures()));
    eng::Log::SetSink(previous);
    ASSERT_TRUE(atlas);

    ASSERT_EQ(logged.size(), 2u);
    // Threads may finish in either order, so the warnings are sorted before being compared. As
    // text, 'pic31' comes before 'pic7', because '3' sorts before '7'.
    std::sort(logged.begin(), logged.end());
    for (const auto& [level, line] : logged) EXPECT_EQ(level, eng::LogLevel::Warning) << line;
    EXPECT_NE(logged[0].second.find("'pic31'"), std::string::npos) << logged[0].second;
    EXPECT_NE(logged[0].second.find("unknown type"), std::string::npos) << logged[0].second;
    EXPECT_NE(logged[1].second.find("'pic7'"), std::string::npos) << logged[1].second;
    EXPECT_NE(logged[1].second.find("radius below zero"), std::string::npos) << logged[1].second;
    // Blank pictures are listed in the order registered, 7 before 31, unlike the sorted warnings
    // above.
    EXPECT_EQ(atlas->blank(), (std::vector<std::string>{"pic7", "pic31"}));

    for (int i = 0; i < 40; ++i) {
        const eng::AtlasRegion* r = atlas->Find("pic" + std::to_string(i));
        ASSERT_NE(r, nullptr) << i;
        // A blank picture keeps its region, so lookups still succeed. Exact comparison works here:
        // the shares are 0 / 400 and 400 / 400.
        EXPECT_EQ(Coverage(*atlas, *r), i == 7 || i == 31 ? 0.0 : 1.0) << i;
    }
}

// Destroys the engine while the bake may still be running, then compares the result with the atlas
// baked directly from the same registrations.
TEST(SpriteAtlas, ABackgroundBakeIsTheSameAtlasAndOutlivesItsContent) {
    auto engine = std::make_unique<eng::Engine>();
    GameList games(*engine, TestAssets());
    RegisterStackriseGame(games);
    std::future<eng::SpriteAtlas> baking = eng::BakeAtlasInBackground(engine->content());
    engine.reset();  // the bake took a copy of the pictures
    const eng::SpriteAtlas baked = baking.get();
    const eng::SpriteAtlas& direct = PuzzleAtlas();
    EXPECT_EQ(baked.Names(), direct.Names());
    EXPECT_EQ(baked.height(), direct.height());
    // Equality byte for byte means that the pixels must not depend on which thread drew a picture
    // or when.
    EXPECT_TRUE(baked.pixels() == direct.pixels());
}

}  // namespace
