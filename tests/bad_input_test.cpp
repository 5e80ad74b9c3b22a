// Bad input on the command line, as a player or a bug report would give it to the real
// executable: each is refused with one line naming what is wrong and a non-zero exit, before
// the player's own store is opened.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/Script.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int code = 0;
    std::string output;  // stdout and stderr together
};

// Started in a test folder whose "home" stands for the player's own data folder, so a run
// that wrongly falls back on either touches nothing real and shows up there.
RunResult RunGame(const fs::path& folder, const std::string& args) {
    const fs::path out = folder / "output.txt";
    const std::string cmd = "cd " + folder.string() + " && XDG_DATA_HOME=" + (folder / "home").string() + " " +
                            STACKRISE_BINARY + " --headless " + args + " >" + out.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    return {WEXITSTATUS(status), ss.str()};
}

TEST(BadInput, RefusedWithOneLineBeforeTheStoreOpens) {
    TempDir tmp("stackrise-bad-input");
    const fs::path home = tmp.path() / "home";
    const std::string data = (tmp.path() / "data").string();
    const std::string big = (tmp.path() / "big.txt").string();
    std::ofstream(big) << std::string(app::kMaxScriptBytes + 1, '#');
    const std::string runaway = (tmp.path() / "runaway.txt").string();
    std::ofstream(runaway) << "wait 1\n\x1b[2J" << std::string(100000, 'x') << "\n";
    // Screenshots fail only once the run is over, so those runs get a store of their own.
    const std::string shot = "--scene EngineTest --frames 1 --data-dir " + data + " --screenshot ";
    struct Case {
        std::string args;
        std::string says;
    };
    const Case cases[] = {
        {"--frames 1 --data-dir ''", "--data-dir: '' is not an absolute folder path"},
        {"--frames 1 --data-dir saves", "--data-dir: 'saves' is not an absolute folder path"},
        {"--frames 1 --seed -1", "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
        {"--frames 1 --seed 18446744073709551616", "--seed: '18446744073709551616' is not a whole number"},
        {"--frames 1 --seed 0x10", "--seed: '0x10' is not a whole number"},
        {"--script /dev/zero", "/dev/zero: the script is not a regular file"},
        {"--script /dev/urandom", "/dev/urandom: the script is not a regular file"},
        {"--script " + tmp.path().string(), tmp.path().string() + ": the script is not a regular file"},
        {"--script " + big, big + ": the script is larger than 1 MiB"},
        {"--script " + runaway, runaway + ":2: unknown command '?[2Jxxxxxxxxxx"},
        {shot + "/dev/full", "/dev/full: No space left on device"},
        {shot + "/proc/version", "cannot write screenshot /proc/version: "},
    };
    for (const Case& c : cases) {
        const RunResult r = RunGame(tmp.path(), c.args);
        EXPECT_NE(r.code, 0) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.args << "\n" << r.output;
        EXPECT_LT(r.output.size(), 300u) << c.args;
        for (const fs::path& store : {home, tmp.path() / "saves"}) {
            EXPECT_FALSE(fs::exists(store)) << c.args << ": a store was opened in " << store;
            fs::remove_all(store);
        }
    }
}

TEST(BadInput, TheLargestScriptAndSeedStillRun) {
    TempDir tmp("stackrise-bad-input");
    const fs::path script = tmp.path() / "full.txt";
    {
        std::ofstream out(script);
        out << "wait 1\n" << std::string(app::kMaxScriptBytes - 7, '#');
    }
    ASSERT_EQ(fs::file_size(script), app::kMaxScriptBytes);
    const std::string data = " --data-dir " + (tmp.path() / "data").string();
    for (const std::string& args : {"--scene EngineTest --script " + script.string() + data,
                                   "--scene EngineTest --frames 1 --seed 18446744073709551615" + data}) {
        const RunResult r = RunGame(tmp.path(), args);
        EXPECT_EQ(r.code, 0) << args << "\n" << r.output;
    }
}

// A save whose header names a schema format SQLite does not know: once this failed every start.
TEST(BadInput, DamagedSaveIsMovedAsideAndTheGameStartsWithWhatItHeld) {
    TempDir tmp("stackrise-bad-input");
    const fs::path data = tmp.path() / "data", file = data / "prefs.db";
    fs::create_directories(data);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                               "INSERT INTO prefs VALUES('HighScore', 1234), ('Stage', 4);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes[47] = 9;
    std::ofstream(file, std::ios::binary) << bytes;

    const std::string args = "--scene EngineTest --frames 1 --data-dir " + data.string();
    const RunResult first = RunGame(tmp.path(), args);
    EXPECT_EQ(first.code, 0) << first.output;
    EXPECT_EQ(std::count(first.output.begin(), first.output.end(), '\n'), 1) << first.output;
    EXPECT_NE(first.output.find("unsupported file format"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("kept the 2 preferences"), std::string::npos) << first.output;

    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().starts_with("prefs.db.corrupt-")) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);

    const RunResult second = RunGame(tmp.path(), args);
    EXPECT_EQ(second.code, 0) << second.output;
    EXPECT_EQ(second.output, "");
}

}  // namespace
