// The replay's byte form: what goes in comes out, positions rounded once stay put, and a file
// that is foreign, newer, cut short, flipped or wrong in any one field is refused with a reason
// that names it, never read as a game.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "engine/core/Replay.h"
#include "support/TempDir.h"

namespace {

using Type = plat::InputEvent::Type;

// Builds a pointer event with only the fields a touch needs; width and height stay at their
// defaults. The id tells fingers apart and is 0 unless a case asks for another.
plat::InputEvent Pointer(Type t, float x, float y, int id = 0) {
    plat::InputEvent e;
    e.type = t;
    e.x = x;
    e.y = y;
    e.pointer = id;
    return e;
}

// A replay the decoder accepts, filled with awkward values. The refusal table edits one field of
// it per case, so the rest must stay valid: keys in order, stills and inputs before the end, no
// state all zero. Changing a number here means checking the messages that quote it, such as 5001
// or step 100.
eng::Replay Sample() {
    eng::Replay r;
    r.build = "test build";
    r.scene = "Stackrise";
    r.mode = "rising";
    r.width = 540;
    r.height = 960;
    r.language = "tr";
    // All 64 bits are set, and the last word of the random state below has only its top bit, so a
    // form that drops high bits or passes through a signed or floating type shows up.
    r.seed = 0xFFFFFFFFFFFFFFFFull;
    r.random = {1, 2, 3, 0x8000000000000000ull};
    r.cosmetic = {5, 6, 7, 8};
    r.time = 12.3456789;
    r.frameCount = 371;
    r.deltaTime = 1.0f / 30.0f;
    r.realSinceStart = 12.5;
    r.pointerX = 33.3f;
    r.pointerY = -0.0f;
    r.pointerHeld = true;
    r.servicesSignedIn = true;
    r.values = {{"Best", 1200}, {"HighScore", -3}, {"Sound", 0}};
    // The length is given because the data starts with a zero byte; without the 9 the string would
    // be built as empty and the record would test nothing.
    r.records = {{"Stackrise/rising", 1, std::string("\0\1\2 bytes", 9)}};
    plat::InputEvent resize;
    resize.type = Type::Resized;
    resize.width = 1280;
    resize.height = 720;
    plat::InputEvent back;
    back.type = Type::Back;
    // Steps repeat (3 and 4), lie close together and jump far (71 to 5000). Positions such as
    // 100.5 sit on the eighth-pixel grid, while 100.3 and a third do not, so both kinds are
    // encoded. One move belongs to a second pointer, and the resize and back events carry no
    // position.
    r.inputs = {{3, Pointer(Type::PointerDown, 100.5f, 200.25f)},
                {3, Pointer(Type::PointerMove, 100.3f, 1.0f / 3.0f)},
                {4, Pointer(Type::PointerMove, 90.125f, 950.875f)},
                {4, Pointer(Type::PointerMove, 0.0f, -12.5f, 2)},
                {70, Pointer(Type::PointerUp, 8000.0f, 3.0f)},
                {71, resize},
                {5000, back}};
    // The second stretch covers 4000 frames from step 100 and so reaches step 4100, inside the end
    // at 5001.
    r.stills = {{10, 50}, {100, 4000}};
    r.firstStep = 2;
    // One past the last input at step 5000, the smallest end that input allows: the end step
    // itself takes no input.
    r.endStep = 5001;
    // Below what 32 bits can hold, so the score has to travel as a signed 64-bit number.
    r.score = -9'000'000'000ll;
    r.result = "top";
    return r;
}

// Compares field by field, so a failure names the field that was lost. Floats are compared
// exactly, not nearly, because a replay has to start from the very same numbers. A field added to
// the replay needs a line here, or its loss goes unnoticed.
void ExpectSame(const eng::Replay& a, const eng::Replay& b) {
    EXPECT_EQ(a.build, b.build);
    EXPECT_EQ(a.scene, b.scene);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.language, b.language);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.random, b.random);
    EXPECT_EQ(a.cosmetic, b.cosmetic);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.frameCount, b.frameCount);
    EXPECT_EQ(a.deltaTime, b.deltaTime);
    EXPECT_EQ(a.realSinceStart, b.realSinceStart);
    EXPECT_EQ(a.pointerX, b.pointerX);
    EXPECT_EQ(a.pointerY, b.pointerY);
    EXPECT_EQ(a.pointerHeld, b.pointerHeld);
    EXPECT_EQ(a.pointerOnControl, b.pointerOnControl);
    EXPECT_EQ(a.servicesOffline, b.servicesOffline);
    EXPECT_EQ(a.servicesSignedIn, b.servicesSignedIn);
    EXPECT_EQ(a.values, b.values);
    // A fatal check, because the loop indexes both lists by the length of the first. It leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(a.records.size(), b.records.size());
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        EXPECT_EQ(a.records[i].slot, b.records[i].slot);
        EXPECT_EQ(a.records[i].version, b.records[i].version);
        EXPECT_EQ(a.records[i].data, b.records[i].data);
    }
    ASSERT_EQ(a.inputs.size(), b.inputs.size());
    for (std::size_t i = 0; i < a.inputs.size(); ++i) {
        const auto &x = a.inputs[i], &y = b.inputs[i];
        EXPECT_EQ(x.step, y.step) << i;
        EXPECT_EQ(x.event.type, y.event.type) << i;
        EXPECT_EQ(x.event.pointer, y.event.pointer) << i;
        EXPECT_EQ(x.event.x, y.event.x) << i;
        EXPECT_EQ(x.event.y, y.event.y) << i;
        EXPECT_EQ(x.event.width, y.event.width) << i;
        EXPECT_EQ(x.event.height, y.event.height) << i;
    }
    ASSERT_EQ(a.stills.size(), b.stills.size());
    for (std::size_t i = 0; i < a.stills.size(); ++i) {
        EXPECT_EQ(a.stills[i].step, b.stills[i].step);
        EXPECT_EQ(a.stills[i].frames, b.stills[i].frames);
    }
    EXPECT_EQ(a.firstStep, b.firstStep);
    EXPECT_EQ(a.endStep, b.endStep);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.result, b.result);
}

}  // namespace

TEST(ReplayFile, EveryFieldComesBackAsWritten) {
    const eng::Replay r = Sample();
    const eng::ReplayRead read = eng::DecodeReplay(eng::EncodeReplay(r));
    // Fatal, since the next line dereferences the replay, which is absent after a refusal.
    ASSERT_TRUE(read.replay) << read.problem;
    ExpectSame(r, *read.replay);
    // A position off the eighth-pixel grid is kept whole; rounding puts one on it for good.
    EXPECT_EQ(eng::ReplayPosition(10.06f), 10.0f);
    // 10.07 times 8 is 80.56, which rounds to 81 eighths, or 10.125; 10.06 gives 80.48 and falls
    // back to 80 eighths, or 10.0.
    EXPECT_EQ(eng::ReplayPosition(10.07f), 10.125f);
    EXPECT_EQ(eng::ReplayPosition(eng::ReplayPosition(-3.3f)), eng::ReplayPosition(-3.3f));
}

TEST(ReplayFile, ADragCostsAFewBytesAStep) {
    eng::Replay r = Sample();
    r.inputs.clear();
    // A minute of a finger dragging a few pixels on every step, the worst a puzzle sees: three
    // bytes a step beside the start.
    float x = 270, y = 480;
    // x moves by whole pixels from -5 to 5 and y by quarter pixels from -2 to 2.5, so every
    // position is already on the eighth-pixel grid and the small steps can be stored briefly. 1800
    // steps are a minute at 30 a second.
    for (std::uint32_t s = 0; s < 1800; ++s) {
        x += static_cast<float>(s % 11) - 5.0f;
        y += static_cast<float>(s % 7) * 0.75f - 2.0f;
        r.inputs.push_back({s, Pointer(Type::PointerMove, x, y)});
    }
    r.firstStep = 0;
    r.endStep = 1800;
    // 5400 bytes for the moves and 400 for all other fields of the sample. The bytes are only
    // measured here, not decoded.
    EXPECT_LT(eng::EncodeReplay(r).size(), 1800u * 3u + 400u);
}

TEST(ReplayFile, RefusesWhatIsNotAWholeReplayOfThisFormat) {
    const std::string good = eng::EncodeReplay(Sample());
    std::string newer = good;
    // Byte 8 carries the format number, so a 2 there must be reported as a newer format rather
    // than as damage.
    newer[8] = 2;
    std::string flipped = good;
    // Turns over a single bit in the middle and keeps the length, so only the checksum can tell.
    flipped[good.size() / 2] ^= 0x10;
    const struct {
        const char* what;
        // A std::string rather than a char pointer, because encoded bytes may contain zeros that
        // would end a C string early.
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"empty", "", "not a replay file"},
        {"foreign", "PNG\r\n\x1a\n and more bytes", "not a replay file"},
        {"newer", newer, "made by a newer version (format 2, this build reads up to 1)"},
        {"cut short", good.substr(0, good.size() - 3), "damaged: it ends early"},
        {"header only", good.substr(0, 12), "it ends early, in the header"},
        {"grown", good + "x", "damaged: bytes follow its end"},
        {"flipped", flipped, "damaged: the checksum does not match"},
    };
    for (const auto& c : cases) {
        const eng::ReplayRead read = eng::DecodeReplay(c.bytes);
        EXPECT_FALSE(read.replay) << c.what;
        EXPECT_EQ(read.problem, c.problem) << c.what;
    }
    // Cut anywhere, even with a matching checksum, it is refused and never read past its end.
    for (std::size_t n = 18; n < good.size(); ++n) {
        // The body starts at byte 18, so n = 18 leaves it empty and the last n drops just its
        // final byte. Sealing the shortened body again gets it past the checksum, which leaves the
        // reading of the fields themselves to notice the missing bytes.
        const eng::ReplayRead read = eng::DecodeReplay(eng::SealReplay(std::string_view(good).substr(18, n - 18)));
        EXPECT_FALSE(read.replay) << n;
        EXPECT_NE(read.problem.find("ends early"), std::string::npos) << n << ": " << read.problem;
    }
}

// Works only because the encoder writes whatever it is given: the bad value must reach the decoder
// under a valid checksum, so that the refusal comes from the field's own check.
TEST(ReplayFile, RefusesAFieldOutsideWhatAGameCanHold) {
    using Edit = void (*)(eng::Replay&);
    // Messages count inputs and stills from one, so inputs[1] is input 2. Several cases sit right
    // at a limit: 100 + 4902 is 5002, one past the end at 5001; an end step may equal 432000, but
    // an input may not land on it. 600000.3 is off the eighth-pixel grid and 1e9 is on it, so the
    // far-away check is tried for both kinds. NaN has cases of its own because it compares false
    // with everything and can slip through a plain range check.
    const struct {
        // A plain function pointer is enough, as none of the lambdas captures anything.
        Edit edit;
        const char* problem;
    } cases[] = {
        {[](eng::Replay& r) { r.width = 0; }, "damaged: the window width 0 is outside 120..8192"},
        {[](eng::Replay& r) { r.height = 9000; }, "damaged: the window height 9000 is outside 120..8192"},
        {[](eng::Replay& r) { r.random = {}; }, "damaged: the random state is all zero"},
        {[](eng::Replay& r) { std::swap(r.values[0], r.values[1]); },
         "damaged: the stored key 'Best' is out of order or twice"},
        {[](eng::Replay& r) { r.values.push_back(r.values.back()); },
         "damaged: the stored key 'Sound' is out of order or twice"},
        {[](eng::Replay& r) { r.records[0].version = -1; }, "damaged: the saved-game version -1 is outside 0..2147483647"},
        {[](eng::Replay& r) { r.inputs[1].event.type = Type::Quit; }, "damaged: input 2 is of an unknown kind (4)"},
        {[](eng::Replay& r) { r.inputs.back().step = eng::Replay::kMaxSteps; },
         "damaged: input 7 lands on step 432000, past the longest game"},
        {[](eng::Replay& r) { r.endStep = 5000; }, "damaged: an input lands after the end (step 5000 of 5000)"},
        {[](eng::Replay& r) { r.endStep = eng::Replay::kMaxSteps + 1; },
         "damaged: the end step 432001 is outside 0..432000"},
        {[](eng::Replay& r) { r.firstStep = 5002; }, "damaged: the game starts after its end (step 5002 of 5001)"},
        {[](eng::Replay& r) { r.stills[1].frames = 0; }, "damaged: still stretch 2 passes 0 frames at step 100"},
        {[](eng::Replay& r) { r.stills[1].frames = 4902; }, "damaged: a still stretch passes the end (step 100 of 5001)"},
        {[](eng::Replay& r) { r.inputs[2].event.x = 1e9f; }, "damaged: input 3 is far outside any window"},
        {[](eng::Replay& r) { r.inputs[2].event.x = 600000.3f; }, "damaged: input 3 is far outside any window"},
        {[](eng::Replay& r) { r.inputs[1].event.y = std::numeric_limits<float>::quiet_NaN(); },
         "damaged: input 2 is far outside any window"},
        {[](eng::Replay& r) { r.scene.assign(300, 's'); }, "damaged: the scene is too long (300 bytes)"},
        {[](eng::Replay& r) { r.time = -1; }, "damaged: the clock is not a time"},
        {[](eng::Replay& r) { r.deltaTime = std::numeric_limits<float>::quiet_NaN(); }, "damaged: the clock is not a time"},
        {[](eng::Replay& r) { r.pointerX = std::numeric_limits<float>::infinity(); },
         "damaged: the pointer is not a position"},
        {[](eng::Replay& r) { r.frameCount = -2; }, "damaged: the frame count -2 is outside 0..2147483647"},
    };
    for (const auto& c : cases) {
        // A fresh sample for each case, so edits do not pile up and the message can only come from
        // this one.
        eng::Replay r = Sample();
        c.edit(r);
        const eng::ReplayRead read = eng::DecodeReplay(eng::EncodeReplay(r));
        EXPECT_FALSE(read.replay) << c.problem;
        EXPECT_EQ(read.problem, c.problem);
    }
}

TEST(ReplayFile, AFileIsWrittenWholeAndARefusalNamesIt) {
    TempDir dir;
    const auto path = dir.path() / "game.replay";
    std::string error;
    ASSERT_TRUE(eng::SaveReplayFile(path, Sample(), error)) << error;
    const eng::ReplayRead back = eng::LoadReplayFile(path);
    ASSERT_TRUE(back.replay) << back.problem;
    ExpectSame(Sample(), *back.replay);
    // The part file beside the target must be gone once a save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "game.replay.part"));

    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before the load below.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "hello";
    const eng::ReplayRead bad = eng::LoadReplayFile(path);
    EXPECT_FALSE(bad.replay);
    // Loading puts the quoted path in front of the decoder's own words, so the same reason reads
    // the same for bytes and for files.
    EXPECT_EQ(bad.problem, "'" + path.string() + "': not a replay file");
    const eng::ReplayRead dirRead = eng::LoadReplayFile(dir.path());
    EXPECT_FALSE(dirRead.replay);
    EXPECT_EQ(dirRead.problem, "'" + dir.path().string() + "': is not a regular file (a folder)");
    // The parent folder does not exist, and saving is expected to fail rather than create it, with
    // the path in the error.
    EXPECT_FALSE(eng::SaveReplayFile(dir.path() / "missing" / "x.replay", Sample(), error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}
