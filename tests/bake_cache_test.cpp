// The bake cache: a warm start reads the same atlas and glyph pages a bake makes; a file that
// is damaged, cut short, made from other pictures or not a bake file at all is baked again and
// replaced; a cache folder that cannot be written never stops a start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/Content.h"
#include "engine/render/BakeCache.h"
#include "engine/render/Font.h"
#include "engine/render/PictureCanvas.h"
#include "engine/render/SpriteAtlas.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using eng::SpriteAtlas;

// A missing or unreadable file comes back as an empty vector, with no error, so a caller that
// compares two files must also know that one of them holds something.
std::vector<std::uint8_t> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so it is closed and its bytes are flushed by the end of the
// statement; the cache can read the file on the next line.
void WriteAll(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  std::streamsize(bytes.size()));
}

// A few pictures of different looks; every draw is counted, so a test sees whether the atlas
// was baked or read.
struct Pictures {
    // Atomic, so the count stays right if recipes are drawn on more than one thread. It also makes
    // the struct uncopyable, which matters because the recipes below hold a pointer to it.
    std::atomic<int> draws{0};
    std::vector<eng::PictureRecipe> list;
    explicit Pictures(int discSize = 40) {
        auto add = [this](std::string name, int w, int h, std::function<void(eng::pic::Canvas&)> draw) {
            // The wrapper captures this, so the recipes count into the Pictures that made them and
            // must not be drawn after it is gone.
            list.push_back({std::move(name), w, h, [this, draw](eng::pic::Canvas& c) {
                                ++draws;
                                draw(c);
                            }});
        };
        add("disc", discSize, discSize, [](eng::pic::Canvas& c) {
            c.Fill([](eng::Vec2 p) { return eng::pic::Circle(p, eng::Vec2(0), 0.9f); }, eng::pic::Grey(1));
        });
        add("bar", 90, 12, [](eng::pic::Canvas& c) { c.Fill([](eng::Vec2) { return -1e3f; }, eng::Color(0.8f, 0.2f, 0)); });
        add("ring", 33, 33, [](eng::pic::Canvas& c) {
            c.Fill([](eng::Vec2 p) { return eng::pic::Circle(p, eng::Vec2(0), 0.7f); }, eng::Color(0, 0.3f, 1, 0.5f));
        });
    }
};

// Compares exactly, floats included, since a read atlas must hold the very values that were baked.
// The ASSERTs leave only this helper, not the test that called it; they come first because Find is
// dereferenced below on names both atlases must have.
void ExpectSameAtlas(const SpriteAtlas& a, const SpriteAtlas& b) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    // A plain == inside EXPECT_TRUE keeps a mismatch from printing the whole pixel buffer.
    EXPECT_TRUE(a.pixels() == b.pixels());
    ASSERT_EQ(a.Names(), b.Names());
    for (const std::string& name : a.Names()) {
        const eng::AtlasRegion &ra = *a.Find(name), &rb = *b.Find(name);
        EXPECT_EQ(ra.u0, rb.u0) << name;
        EXPECT_EQ(ra.v0, rb.v0) << name;
        EXPECT_EQ(ra.u1, rb.u1) << name;
        EXPECT_EQ(ra.v1, rb.v1) << name;
        EXPECT_EQ(ra.w, rb.w) << name;
        EXPECT_EQ(ra.h, rb.h) << name;
        EXPECT_EQ(ra.opaque, rb.opaque) << name;
        EXPECT_EQ(ra.white, rb.white) << name;
    }
}

TEST(BakeCache, WarmAtlasIsTheBakedOneWithoutDrawing) {
    TempDir dir;
    Pictures pics;
    const SpriteAtlas direct(pics.list);
    const SpriteAtlas cold = SpriteAtlas::LoadOrBake(pics.list, dir.path());
    ASSERT_TRUE(fs::exists(SpriteAtlas::CacheFile(dir.path())));
    pics.draws = 0;
    const SpriteAtlas warm = SpriteAtlas::LoadOrBake(pics.list, dir.path());
    EXPECT_EQ(pics.draws, 0) << "a warm cache draws nothing";
    ExpectSameAtlas(direct, cold);
    ExpectSameAtlas(direct, warm);
}

// Each way a file can go wrong: it is baked again, silently, and the file is good afterwards.
TEST(BakeCache, BadAtlasFileIsBakedAgainAndReplaced) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    };
    // The XOR masks are not zero, so a flip changes the byte whatever it held. The offsets 9, 20
    // and 40 lean on the layout of the file: if its header or region table changes, check that
    // each case still hits what its name says.
    const std::vector<Case> cases = {
        {"a pixel byte flipped", [](auto& b) { b[b.size() - 100] ^= 0x40; }},
        {"a region byte flipped", [](auto& b) { b[40] ^= 0x01; }},
        {"the stored key changed", [](auto& b) { b[9] ^= 0x80; }},
        {"cut short", [](auto& b) { b.resize(b.size() / 2); }},
        {"cut inside the header", [](auto& b) { b.resize(20); }},
        {"empty", [](auto& b) { b.clear(); }},
        {"one byte more", [](auto& b) { b.push_back(0); }},
        {"not a bake file", [](auto& b) { std::fill(b.begin(), b.end(), 'x'); }},
    };
    TempDir dir;
    Pictures pics;
    const SpriteAtlas direct(pics.list);
    const fs::path file = SpriteAtlas::CacheFile(dir.path());
    SpriteAtlas::LoadOrBake(pics.list, dir.path());
    const std::vector<std::uint8_t> good = ReadAll(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils its own copy of the good bytes, so damage never adds up.
        std::vector<std::uint8_t> bad = good;
        c.spoil(bad);
        WriteAll(file, bad);
        pics.draws = 0;
        ExpectSameAtlas(direct, SpriteAtlas::LoadOrBake(pics.list, dir.path()));
        EXPECT_GT(pics.draws, 0) << "baked again";
        // Comparing bytes also requires a bake to be repeatable: the same pictures must give the
        // same file each time.
        EXPECT_EQ(ReadAll(file), good) << "the file is replaced by a good one";
    }
}

TEST(BakeCache, OtherPicturesAreNotTakenFromTheCache) {
    TempDir dir;
    Pictures before, resized(44);
    SpriteAtlas::LoadOrBake(before.list, dir.path());
    const SpriteAtlas fresh = SpriteAtlas::LoadOrBake(resized.list, dir.path());
    EXPECT_GT(resized.draws, 0);
    EXPECT_EQ(fresh.Find("disc")->w, 44);
    ExpectSameAtlas(SpriteAtlas(resized.list), fresh);

    // A renamed picture is another picture too.
    Pictures renamed;
    // Index 1 is the bar, from the order of the add calls; its size and drawing stay the same.
    renamed.list[1].name = "beam";
    const SpriteAtlas other = SpriteAtlas::LoadOrBake(renamed.list, dir.path());
    EXPECT_GT(renamed.draws, 0);
    EXPECT_NE(other.Find("beam"), nullptr);
    EXPECT_EQ(other.Find("bar"), nullptr);
}

// A picture whose draw function threw may draw next time (it ran out of memory, say): the
// atlas that holds it blank is not kept.
TEST(BakeCache, AnAtlasWithABlankPictureIsNotKept) {
    TempDir dir;
    Pictures pics;
    pics.list.push_back({"broken", 16, 16, [](eng::pic::Canvas&) { throw std::bad_alloc(); }});
    const SpriteAtlas cold = SpriteAtlas::LoadOrBake(pics.list, dir.path());
    EXPECT_EQ(cold.blank(), std::vector<std::string>{"broken"});
    EXPECT_FALSE(fs::exists(SpriteAtlas::CacheFile(dir.path())));
    pics.draws = 0;
    SpriteAtlas::LoadOrBake(pics.list, dir.path());
    EXPECT_EQ(pics.draws, 3) << "the next start draws every picture again";
}

TEST(BakeCache, UnwritableFolderStillBakes) {
    TempDir dir;
    // A path below a regular file cannot be made into a folder, even by a root user, whom
    // permission bits would not stop.
    const fs::path blocker = dir.path() / "a-file";
    WriteAll(blocker, {1, 2, 3});
    Pictures pics;
    // The second run must bake too, as the first had nowhere to store its result.
    for (int run = 0; run < 2; ++run) {
        pics.draws = 0;
        ExpectSameAtlas(SpriteAtlas(pics.list), SpriteAtlas::LoadOrBake(pics.list, blocker / "stackrise"));
        EXPECT_GT(pics.draws, 0);
    }
    // No temporary file is left behind where it could be written.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(BakeCache, WarmFontLaysOutAsTheBakedOne) {
    TempDir dir;
    const std::string path = eng::Font::FindFile(false);
    const eng::Font baked(path);
    // The order counts: cold finds an empty folder and fills it, warm then finds the file.
    const eng::Font cold(path, dir.path());
    const eng::Font warm(path, dir.path());
    // Kerned pairs, Turkish letters, a missing character and a wrapped line.
    const std::string text = "AV To Wa yo ŞİĞÜ ıç \xF0\x9F\x98\x80 Lorem ipsum dolor sit amet";
    for (const eng::Font* f : {&cold, &warm}) {
        EXPECT_EQ(f->width(), baked.width());
        EXPECT_EQ(f->height(), baked.height());
        EXPECT_TRUE(f->pixels() == baked.pixels());
        EXPECT_EQ(f->LineHeight(37), baked.LineHeight(37));
        EXPECT_EQ(f->Measure(text, 31, 200), baked.Measure(text, 31, 200));
        const auto a = f->Layout(text, 52, eng::TextAlign::Center, 300);
        const auto b = baked.Layout(text, 52, eng::TextAlign::Center, 300);
        // Ends the test on a mismatch, as the loop indexes both layouts with one counter.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].x0, b[i].x0);
            EXPECT_EQ(a[i].y1, b[i].y1);
            EXPECT_EQ(a[i].u0, b[i].u0);
            EXPECT_EQ(a[i].v1, b[i].v1);
        }
        // Checked against the baked font, not against fixed answers, because which characters
        // exist depends on the font file found.
        for (char32_t c : {U'A', U'Ş', U'€', U'\u4E00'}) EXPECT_EQ(f->HasGlyph(c), baked.HasGlyph(c));
    }
    // Kerning is kept: "AV" is narrower than its letters side by side.
    EXPECT_LT(warm.Measure("AV", 80).x, warm.Measure("A", 80).x + warm.Measure("V", 80).x);
}

TEST(BakeCache, DamagedFontFileIsBakedAgain) {
    TempDir dir;
    const std::string path = eng::Font::FindFile(true);
    const eng::Font baked(path);
    { eng::Font first(path, dir.path()); }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir.path())) files.push_back(e.path());
    // The file's name is found by listing the folder; exactly one entry also shows that no
    // temporary file stayed behind.
    ASSERT_EQ(files.size(), 1u);
    const std::vector<std::uint8_t> good = ReadAll(files[0]);
    for (std::size_t cut : {good.size() - 1, std::size_t(100), std::size_t(0)}) {
        std::vector<std::uint8_t> bad = good;
        bad.resize(cut);
        // Only the longest cut also gets a flipped byte, in its middle. The guard keeps the empty
        // file from being indexed.
        if (cut > 200) bad[cut / 2] ^= 0x10;
        WriteAll(files[0], bad);
        const eng::Font again(path, dir.path());
        EXPECT_TRUE(again.pixels() == baked.pixels());
        EXPECT_EQ(again.Measure("AVAVA", 40), baked.Measure("AVAVA", 40));
        EXPECT_EQ(ReadAll(files[0]), good);
    }
}

// The real program: a cold start and a warm one draw the same first picture, and a cache
// folder that cannot be made still starts, with nothing said to the player.
TEST(BakeCache, ProgramStartsColdWarmAndUnwritable) {
    TempDir dir;
    const fs::path blocker = dir.path() / "a-file";
    WriteAll(blocker, {1});
    auto run = [&](const fs::path& cache, const std::string& shot) {
        const fs::path err = dir.path() / "err.txt";
        const std::string cmd = "XDG_CACHE_HOME=" + cache.string() + " " + STACKRISE_BINARY +
                                " --headless --data-dir " + (dir.path() / "data").string() + " --frames 2 --screenshot " +
                                (dir.path() / shot).string() + " 2>" + err.string();
        // system gives a wait status, not an exit code; the return line unpacks it and gives -1
        // when the program did not exit normally.
        const int status = std::system(cmd.c_str());
        // (The GL driver keeps a shader cache there too, and says so when it cannot.)
        const std::vector<std::uint8_t> bytes = ReadAll(err);
        const std::string said(bytes.begin(), bytes.end());
        // EXPECT, as an ASSERT cannot be used in a lambda that returns a value.
        EXPECT_EQ(said.find("stackrise:"), std::string::npos) << said;
        EXPECT_EQ(said.find("cache:"), std::string::npos) << said;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run(dir.path() / "cache", "cold.png"), 0);
    EXPECT_TRUE(fs::exists(SpriteAtlas::CacheFile(dir.path() / "cache" / "stackrise")));
    ASSERT_EQ(run(dir.path() / "cache", "warm.png"), 0);
    // Here the cache home is itself a regular file, so the folder below it cannot be created.
    ASSERT_EQ(run(blocker, "unwritable.png"), 0);
    const auto cold = ReadAll(dir.path() / "cold.png");
    // ReadAll gives empty bytes for a missing file, so without this check three missing
    // screenshots would count as equal.
    EXPECT_FALSE(cold.empty());
    EXPECT_TRUE(cold == ReadAll(dir.path() / "warm.png"));
    EXPECT_TRUE(cold == ReadAll(dir.path() / "unwritable.png"));
}

}  // namespace
