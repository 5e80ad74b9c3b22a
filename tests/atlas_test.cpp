#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/SpriteAtlas.h"

namespace {

const std::vector<std::string> kPromised{
    "white", "cube", "cube_row", "cube_column", "cube_double", "cube_black", "num1", "num2",
    "num3", "num4", "num5", "tile", "coin", "hand", "sound_on", "sound_off", "night", "day",
    "powerup", "ring", "disc", "panel", "bar", "arrow", "star", "glow", "particle", "trophy",
    "home", "restart", "play", "close", "settings", "return", "PlayImg"};

int PixelX(const eng::SpriteAtlas& a, float u) { return int(u * a.width() + 0.5f); }
int PixelY(const eng::SpriteAtlas& a, float v) { return int(v * a.height() + 0.5f); }

// Alpha at a point of a region given as a fraction of its width and height.
int AlphaAt(const eng::SpriteAtlas& a, const eng::AtlasRegion& r, float fx, float fy) {
    int x = PixelX(a, r.u0) + std::min(int(fx * r.w), r.w - 1);
    int y = PixelY(a, r.v0) + std::min(int(fy * r.h), r.h - 1);
    return a.pixels()[(size_t(y) * a.width() + x) * 4 + 3];
}

// Share of opaque pixels in a region: a blank or clipped picture gives itself away.
double Coverage(const eng::SpriteAtlas& a, const eng::AtlasRegion& r) {
    int x0 = PixelX(a, r.u0), y0 = PixelY(a, r.v0), opaque = 0;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            opaque += a.pixels()[(size_t(y0 + y) * a.width() + x0 + x) * 4 + 3] > 128;
    return double(opaque) / (r.w * r.h);
}

TEST(SpriteAtlas, HasEveryPromisedPictureInsideTheBitmapWithoutOverlap) {
    const eng::SpriteAtlas& a = eng::SpriteAtlas::Get();
    ASSERT_EQ(a.pixels().size(), size_t(a.width()) * a.height() * 4);
    for (const std::string& name : kPromised) {
        const eng::AtlasRegion* r = a.Find(name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_GE(r->u0, 0.0f) << name;
        EXPECT_GE(r->v0, 0.0f) << name;
        EXPECT_LE(r->u1, 1.0f) << name;
        EXPECT_LE(r->v1, 1.0f) << name;
        EXPECT_EQ(PixelX(a, r->u1) - PixelX(a, r->u0), r->w) << name;
        EXPECT_EQ(PixelY(a, r->v1) - PixelY(a, r->v0), r->h) << name;
    }
    std::vector<std::string> names = a.Names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t j = i + 1; j < names.size(); ++j) {
            const eng::AtlasRegion& p = *a.Find(names[i]);
            const eng::AtlasRegion& q = *a.Find(names[j]);
            bool apart = p.u1 <= q.u0 || q.u1 <= p.u0 || p.v1 <= q.v0 || q.v1 <= p.v0;
            EXPECT_TRUE(apart) << names[i] << " overlaps " << names[j];
        }
    }
    EXPECT_EQ(a.Find("no_such_picture"), nullptr);
}

TEST(SpriteAtlas, PicturesAreDrawnAndFitTheirRegion) {
    const eng::SpriteAtlas& a = eng::SpriteAtlas::Get();
    for (const std::string& name : a.Names()) {
        const eng::AtlasRegion& r = *a.Find(name);
        double cover = Coverage(a, r);
        EXPECT_GT(cover, 0.02) << name << " is blank";
        if (name == "white") continue;
        EXPECT_LT(cover, 0.97) << name << " fills its whole box";
    }
    const eng::AtlasRegion& white = *a.Find("white");
    EXPECT_EQ(AlphaAt(a, white, 0.5f, 0.5f), 255);
}

TEST(SpriteAtlas, CubeIsOpaqueInTheMiddleAndClearInTheCorners) {
    const eng::SpriteAtlas& a = eng::SpriteAtlas::Get();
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
    for (int y = cube.h / 8; y < cube.h * 7 / 8; ++y) {
        int g = a.pixels()[(size_t(y0 + y) * a.width() + x0 + cube.w / 2) * 4];
        lo = std::min(lo, g), hi = std::max(hi, g);
    }
    EXPECT_GT(hi, 235);
    EXPECT_GT(hi - lo, 30);
}

TEST(SpriteAtlas, MarkedCubesDifferFromThePlainCube) {
    const eng::SpriteAtlas& a = eng::SpriteAtlas::Get();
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
    for (int i = 1; i <= 5; ++i)
        for (int j = i + 1; j <= 5; ++j)
            EXPECT_GT(diff(("num" + std::to_string(i)).c_str(), ("num" + std::to_string(j)).c_str()), 2.0)
                << i << " vs " << j;
}

}  // namespace
