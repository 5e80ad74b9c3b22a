// Files that are not what they seem: a named pipe, a link to /dev/zero, a folder or a file past
// the size limit in the place of a content file is refused with one line naming the file, and
// in the place of a bake cache file is passed over as absent, without a word; neither blocks,
// in the loaders or in the real program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "engine/core/ContentFile.h"
#include "engine/render/BakeCache.h"
#include "engine/render/Font.h"
#include "engine/render/PictureCanvas.h"
#include "engine/render/SpriteAtlas.h"
#include "game/ballcourse/CourseContent.h"
#include "game/stackrise/ShapeTemplates.h"
#include "support/SceneHarness.h"
#include "support/TempDir.h"
#include "support/TestAssets.h"

namespace {

namespace fs = std::filesystem;

enum class Special { Pipe, LinkToZero, Folder, TooLarge };

// Puts a special file where file was.
void MakeSpecial(const fs::path& file, Special kind) {
    fs::remove_all(file);
    switch (kind) {
        case Special::Pipe: ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); break;
        case Special::LinkToZero: fs::create_symlink("/dev/zero", file); break;
        case Special::Folder: fs::create_directory(file); break;
        case Special::TooLarge: {
            std::ofstream(file) << "{}";
            fs::resize_file(file, eng::kMaxContentFileBytes + 1);
            break;
        }
    }
}

// Runs load; a loader that blocks on a pipe is let go (a writer opens it and closes) and fails
// the test instead of hanging it.
template <typename F>
auto WithinSeconds(const fs::path& pipe, F load) {
    auto done = std::async(std::launch::async, load);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << pipe << " blocked the loader";
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    return done.get();
}

std::string Refusal(const std::function<void()>& load) {
    try {
        load();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(SpecialFiles, AContentFileThatIsNotARegularFileIsRefusedNamingIt) {
    struct Kind {
        Special kind;
        const char* says;
    };
    const Kind kinds[] = {
        {Special::Pipe, "is not a regular file (a named pipe)"},
        {Special::LinkToZero, "is not a regular file (a character device)"},
        {Special::Folder, "is not a regular file (a folder)"},
        {Special::TooLarge, "is larger than the 1048576 bytes such a file may hold"},
    };
    for (const char* name : {"shapes.json", "level00.json", "chunks.json"}) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(name) + ": " + k.says);
            TempDir dir("special-content");
            fs::copy(TestAssets(), dir.path(), fs::copy_options::recursive);
            const bool shapes = std::string(name) == ShapeTemplates::kFileName;
            const fs::path file = shapes ? dir.path() / name : dir.path() / "course" / name;
            MakeSpecial(file, k.kind);
            const std::string said = WithinSeconds(file, [&] {
                return Refusal([&] {
                    if (shapes)
                        ShapeTemplates::Load(file);
                    else
                        ballcourse::LoadCourseContent(dir.path());
                });
            });
            EXPECT_EQ(said, file.string() + ": " + k.says);
        }
    }
}

TEST(SpecialFiles, AContentFileAtTheSizeLimitStillLoads) {
    TempDir dir("special-content");
    const fs::path file = dir.path() / ShapeTemplates::kFileName;
    fs::copy_file(TestAssets() / ShapeTemplates::kFileName, file);
    std::ofstream(file, std::ios::app) << std::string(eng::kMaxContentFileBytes - fs::file_size(file), ' ');
    ASSERT_EQ(fs::file_size(file), eng::kMaxContentFileBytes);
    EXPECT_EQ(ShapeTemplates::Load(file).size(), std::size_t(ShapeTemplates::kCount));
}

// A file may say one size and hold more (one that grows, or one of /proc, which says 0): the
// limit holds for what is read, not for what the file said.
TEST(SpecialFiles, TheLimitHoldsForWhatIsReadNotForTheSizeTheFileGave) {
    eng::ContentFile status("/proc/self/status", 64);
    ASSERT_EQ(status.fault(), eng::ContentFile::Fault::None);
    std::string text;
    EXPECT_FALSE(status.ReadRest(text));
    EXPECT_EQ(status.fault(), eng::ContentFile::Fault::TooLarge);
    EXPECT_EQ(status.reason(), "is larger than the 64 bytes such a file may hold");
    EXPECT_TRUE(text.empty());

    eng::ContentFile whole("/proc/self/status", eng::kMaxContentFileBytes);
    EXPECT_TRUE(whole.ReadRest(text));
    EXPECT_NE(text.find("VmRSS"), std::string::npos);
}

// A picture whose every draw is counted, so a test sees whether the atlas was baked or read.
struct Counted {
    int draws = 0;
    std::vector<eng::PictureRecipe> list{
        {"disc", 24, 24, [this](eng::pic::Canvas& c) {
             ++draws;
             c.Fill([](eng::Vec2 p) { return eng::pic::Circle(p, eng::Vec2(0), 0.9f); }, eng::pic::Grey(1));
         }}};
};

TEST(SpecialFiles, ACacheFileThatIsNotARegularFileIsBakedAgainWithoutAWord) {
    TempDir dir("special-cache");
    Counted pics;
    const fs::path atlas = eng::SpriteAtlas::CacheFile(dir.path());
    const std::string fontPath = eng::Font::FindFile(false);
    const eng::Font baked(fontPath);
    { eng::Font first(fontPath, dir.path()); }
    fs::path glyphs;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path() != atlas) glyphs = e.path();
    ASSERT_FALSE(glyphs.empty());

    for (Special kind : {Special::Pipe, Special::LinkToZero}) {
        SCOPED_TRACE(kind == Special::Pipe ? "a named pipe" : "a link to /dev/zero");
        MakeSpecial(atlas, kind);
        MakeSpecial(glyphs, kind);
        LogCapture log;
        pics.draws = 0;
        WithinSeconds(atlas, [&] { return eng::SpriteAtlas::LoadOrBake(pics.list, dir.path()); });
        EXPECT_EQ(pics.draws, 1) << "baked again";
        EXPECT_TRUE(WithinSeconds(glyphs, [&] { return eng::Font(fontPath, dir.path()).pixels() == baked.pixels(); }));
        EXPECT_EQ(log.lines, std::vector<std::string>{});
        // The bake took the file's place; the next start reads it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(atlas)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(glyphs)));
        pics.draws = 0;
        eng::SpriteAtlas::LoadOrBake(pics.list, dir.path());
        EXPECT_EQ(pics.draws, 0) << "read from the cache";
    }

    // A regular file past the limit is no bake of ours either; it may say so.
    fs::resize_file(atlas, std::uintmax_t(64) << 20 | 1);
    LogCapture log;
    pics.draws = 0;
    eng::SpriteAtlas::LoadOrBake(pics.list, dir.path());
    EXPECT_EQ(pics.draws, 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "bake cache: " + atlas.string() + " is too large to be a bake file; baking again");
}

// A pipe left where a bake is first written (its temporary name) neither blocks the write nor
// keeps the bake from being kept.
TEST(SpecialFiles, APipeAtTheBakesTemporaryNameIsReplaced) {
    TempDir dir("special-temp");
    const fs::path file = dir.path() / "atlas.bin";
    const fs::path temp = file.string() + ".tmp" + std::to_string(::getpid());
    ASSERT_EQ(mkfifo(temp.c_str(), 0644), 0);
    const std::vector<std::uint8_t> payload = {1, 2, 3};
    EXPECT_TRUE(WithinSeconds(temp, [&] { return eng::bake::Write(file, 7, payload); }));
    EXPECT_EQ(eng::bake::Read(file, 7), payload);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
}

// A font named by STACKRISE_FONT is the player's own file: a pipe or a device there is passed
// over, with the one warning an unreadable font gets, for the system's face.
TEST(SpecialFiles, AFontThatIsNotARegularFileIsPassedOverForTheSystemsFace) {
    TempDir dir("special-font");
    const std::string system = eng::Font::FindFile(false);
    const fs::path font = dir.path() / "mine.ttf";
    for (Special kind : {Special::Pipe, Special::LinkToZero, Special::Folder}) {
        MakeSpecial(font, kind);
        ::setenv("STACKRISE_FONT", font.c_str(), 1);
        LogCapture log;
        EXPECT_EQ(WithinSeconds(font, [] { return eng::Font::FindFile(false); }), system);
        ::unsetenv("STACKRISE_FONT");
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "STACKRISE_FONT names an unreadable font file: " + font.string());
    }
}

// The real program, under a watchdog that sends SIGTERM after 20 s and SIGKILL 5 s later.
struct RunResult {
    int code;
    std::string output;
};

RunResult RunGame(const fs::path& folder, const std::string& env, const std::string& args) {
    const fs::path out = folder / "output.txt";
    const std::string cmd = "cd " + folder.string() + " && " + env + " timeout -k 5 20 " + STACKRISE_BINARY +
                            " --headless --data-dir " + (folder / "data").string() + " " + args + " >" + out.string() +
                            " 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(out);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
}

TEST(SpecialFiles, TheProgramNeitherBlocksOnACacheFileNorOnAContentFile) {
    TempDir dir("special-program");
    const fs::path cache = dir.path() / "cache";
    const std::string env = "XDG_CACHE_HOME=" + cache.string();
    const std::string shot = "--frames 2 --screenshot " + (dir.path() / "shot.png").string();
    ASSERT_EQ(RunGame(dir.path(), env, shot).code, 0);
    int replaced = 0;
    for (const auto& e : fs::directory_iterator(cache / "stackrise")) {
        MakeSpecial(e.path(), Special::Pipe);
        ++replaced;
    }
    ASSERT_GE(replaced, 2) << "the atlas and at least one glyph file";
    const RunResult warm = RunGame(dir.path(), env, shot);
    EXPECT_EQ(warm.code, 0) << warm.output;  // 124 or 137: it hung until the watchdog
    for (const auto& e : fs::directory_iterator(cache / "stackrise"))
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(e.path()))) << e.path();

    const fs::path assets = dir.path() / "assets";
    fs::copy(TestAssets(), assets, fs::copy_options::recursive);
    const fs::path level = assets / "course" / "level00.json";
    MakeSpecial(level, Special::Pipe);
    const RunResult refused = RunGame(dir.path(), env, "--frames 1 --assets " + assets.string());
    EXPECT_EQ(refused.code, 1) << refused.output;
    EXPECT_EQ(refused.output, "stackrise: " + level.string() + ": is not a regular file (a named pipe)\n");
}

}  // namespace
