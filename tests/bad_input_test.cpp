// Bad input on the command line, as a player or a bug report would give it to the real
// executable: each is refused with one line naming what is wrong and a non-zero exit, before
// the player's own store is opened.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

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

// Runs the built game through the shell, one command line at a time, and judges it by its exit
// code, its printed text and the files left on disk. RunGame does the running and hands back a
// RunResult; the tests first lay out their inputs in a fresh TempDir, then loop over tables of
// arguments. Refused command lines come first, then values at the limits that must be accepted,
// then a damaged store and outputs aimed at files the player keeps. Runs in one folder share its
// home folder and output.txt, so they go strictly one after another.
struct RunResult {
    int code = 0;
    std::string output;  // stdout and stderr together
};

// Started in a test folder whose "home" stands for the player's own data folder, so a run
// that wrongly falls back on either touches nothing real and shows up there.
RunResult RunGame(const fs::path& folder, const std::string& args) {
    // One file serves every run in the folder: the shell's > empties it first, so a result holds
    // the text of its own run only.
    const fs::path out = folder / "output.txt";
    // The string goes through a shell, so args are split and unquoted there: '' arrives as an
    // empty argument and $(printf ...) is expanded. The cd makes a relative path such as saves
    // land inside the test folder.
    const std::string cmd = "cd " + folder.string() + " && XDG_DATA_HOME=" + (folder / "home").string() + " " +
                            STACKRISE_BINARY + " --headless " + args + " >" + out.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    // std::system returns a wait status, not the exit code; WEXITSTATUS takes the code out of it.
    return {WEXITSTATUS(status), ss.str()};
}

// Lays out one file for each kind of bad script, then runs every row and puts the same checks to
// each: exit code, message, line count, length, printable text, the kept script and no store.
TEST(BadInput, RefusedWithOneLineBeforeTheStoreOpens) {
    TempDir tmp("stackrise-bad-input");
    const fs::path home = tmp.path() / "home";
    const std::string data = (tmp.path() / "data").string();
    const std::string big = (tmp.path() / "big.txt").string();
    // One byte past the limit. The unnamed stream closes at the end of the statement, so the whole
    // file is on disk before a run reads it.
    std::ofstream(big) << std::string(app::kMaxScriptBytes + 1, '#');
    const std::string runaway = (tmp.path() / "runaway.txt").string();
    std::ofstream(runaway) << "wait 1\n\x1b[2J" << std::string(100000, 'x') << "\n";
    // A script the player wrote: no refused run may overwrite it.
    const std::string keep = (tmp.path() / "keep.txt").string();
    std::ofstream(keep) << "wait 1\n";
    const std::string binary = (tmp.path() / "binary.txt").string();
    // The literal is split after \x7f because E is a hex digit and would be taken into the escape.
    // The byte \xc3 opens a two-byte UTF-8 character that \x1b cannot finish, so the expected
    // message shows each such byte by itself.
    std::ofstream(binary) << "\x7f" "ELF\x02\x01\xff\xfe\xc3\x1b[2J\n";
    const std::string fifo = (tmp.path() / "fifo").string();
    // Opening a pipe for reading normally waits for a writer, and none comes here. A game that
    // opened it before looking at its type would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = tmp.path().string();
    // Screenshots fail only once the run is over, so those runs get a store of their own.
    const std::string shot = "--scene EngineTest --frames 1 --data-dir " + data + " --screenshot ";
    // The text in args is pasted into a shell command, so a value with spaces or no characters
    // needs its own quotes. The text in says is a part of the expected output, not the whole line.
    struct Case {
        std::string args;
        std::string says;
    };
    // Numeric rows sit just outside their range where that matters: 18446744073709551616 is 2^64,
    // one more than the largest seed. The two rows that aim an output at keep name it once plainly
    // and once by a detour through the parent folder, so comparing the spelling of the paths would
    // not be enough.
    const Case cases[] = {
        {"--frames 1 --data-dir ''", "--data-dir: '' is not an absolute folder path"},
        {"--frames 1 --data-dir saves", "--data-dir: 'saves' is not an absolute folder path"},
        {"--frames 1 --seed -1", "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
        {"--frames 1 --seed 18446744073709551616", "--seed: '18446744073709551616' is not a whole number"},
        {"--frames 1 --seed 0x10", "--seed: '0x10' is not a whole number"},
        {"--script /dev/zero", "/dev/zero: the script is not a regular file (a character device)"},
        {"--script /dev/urandom", "/dev/urandom: the script is not a regular file"},
        {"--script " + tmp.path().string(), tmp.path().string() + ": the script is not a regular file (a folder)"},
        {"--script " + big, big + ": the script is larger than the 1048576 bytes such a file may hold"},
        {"--script " + runaway, runaway + ":2: unknown command '\\x1b[2Jxxxxxxxxxx"},
        {"--script " + binary, binary + ":1: unknown command '\\x7fELF\\x02\\x01\\xff\\xfe\\xc3\\x1b[2J'"},
        {"--script " + fifo, fifo + ": the script is not a regular file (a named pipe)"},
        // Empty values would read as the option left out.
        {"--frames 1 --assets ''", "--assets: an empty value names no folder"},
        {"--frames 1 --screenshot ''", "--screenshot: an empty value names no file"},
        {"--frames 1 --dump ''", "--dump: an empty value names no file"},
        {"--script ''", "--script: an empty value names no file"},
        {"--frames 1 --scene ''", "--scene: an empty value names no scene"},
        {"--autoplay --autoplay-mode ''", "--autoplay-mode: an empty value names no mode"},
        // Options that need another, or that work against each other.
        {"--frames 1 --autoplay-mode static", "--autoplay-mode picks the autoplayer's mode; add --autoplay"},
        {"--exit-after-first-frame --frames 0", "--frames 0 runs no frame for --exit-after-first-frame"},
        {"--script " + keep + " --dump " + keep, "--dump names the script file"},
        {"--script " + keep + " --screenshot " + folder + "/../" + fs::path(folder).filename().string() + "/keep.txt",
         "--screenshot names the script file"},
        {"--frames 1 --dump " + folder + "/a --screenshot " + folder + "/a",
         "--dump and --screenshot name the same file"},
        {"--frames 1 --data-dir " + folder + " --dump " + folder + "/prefs.db",
         "--dump: '" + folder + "/prefs.db' is a file the game keeps in the data folder '" + folder + "'"},
        // Numbers out of range or not numbers, values left out or given twice.
        {"--frames 1 --width 0", "--width: '0' is not a whole number from 120 to 8192"},
        {"--frames 1 --width 99999999999", "--width: '99999999999' is not a whole number from 120 to 8192"},
        {"--frames 1 --height abc", "--height: 'abc' is not a whole number from 120 to 8192"},
        {"--frames -1", "--frames: '-1' is not a whole number of at least 0"},
        {"--frames 99999999999999999999", "--frames: '99999999999999999999' is too large"},
        {"--autoplay --games 0", "--games: '0' is not a whole number of at least 1"},
        {"--frames 1 --services-server http://scores.example.org",
         "--services-server: services server 'http://scores.example.org': plain http is only for this machine"},
        {"--frames 1 --services-server 'https://a.org/?q=$(id)'", "the path holds characters a server address does not need"},
        {"--frames 1 --seed '1 2'", "--seed: '1 2' is not a whole number"},
        {"--frames 1 --frames 2", "--frames: given more than once; give it once"},
        {"--frames 1 --scene Numoria --scene=Stackrise", "--scene: given more than once"},
        {"--autoplay --games", "--games: no value given"},
        {"--scene --frames 1", "--scene: no value given"},
        {"--frames 1 --dump=", "--dump: no value given"},
        // Files and folders that cannot be what the option asks for.
        {"--frames 1 --assets " + keep, "--assets: '" + keep + "' is not a folder"},
        {"--frames 1 --dump " + folder, "--dump: '" + folder + "' is a folder, not a file"},
        {"--frames 1 --screenshot " + folder + "/none/shot.png",
         "shot.png' cannot be made: '" + folder + "/none' is not a folder"},
        {"--frames 1 --dump " + keep + "/out.json", "out.json' cannot be made: '" + keep + "' is not a folder"},
        {"--frames 1 \"$(printf -- '--x\\033[2J')\"", "not expected: --x\\x1b[2J"},
        {shot + "/dev/full", "/dev/full: No space left on device"},
        {shot + "/proc/version", "cannot write screenshot /proc/version: "},
        {"--scene EngineTest --frames 1 --data-dir " + data + " --dump /dev/full",
         "/dev/full: cannot write the dump file (No space left on device)"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunGame(tmp.path(), c.args);
        EXPECT_NE(r.code, 0) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        // Exactly one newline means one complaint, ended properly, with no usage text or second
        // error after it.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.args << "\n" << r.output;
        // The row with 100000 letters is what gives this bound its point: the message may quote
        // only the start of the command.
        EXPECT_LT(r.output.size(), 300u) << c.args;
        // Bytes taken from a script or an argument have to come out escaped, or they would steer
        // the terminal. A byte of 0x80 or more fails whether char is signed or not: it is either
        // negative or above 0x7e.
        for (const char ch : r.output)
            EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << c.args << "\n" << r.output;
        // Read again after each row, so a failure names the run that did the damage. A deleted
        // file reads as empty and fails as well.
        std::ifstream kept(keep);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "wait 1\n") << c.args;
        // The first is where a run without --data-dir would put its store, the second is where the
        // relative path saves would lead after the cd. The data folder is left out because the
        // rows that fail late do open a store there.
        for (const fs::path& store : {home, tmp.path() / "saves"}) {
            EXPECT_FALSE(fs::exists(store)) << c.args << ": a store was opened in " << store;
            // Cleared so that a store left by one row is not blamed on the rows after it; on a
            // path that does not exist this does nothing.
            fs::remove_all(store);
        }
    }
}

// The other side of the refusals: values exactly at a limit, and options that resemble refused
// ones, must run and exit with 0.
TEST(BadInput, TheLargestScriptAndSeedStillRun) {
    TempDir tmp("stackrise-bad-input");
    const fs::path script = tmp.path() / "full.txt";
    {
        // The stream lives in its own block so that it is closed, and its last bytes written,
        // before the size is taken.
        std::ofstream out(script);
        // The first line with its newline takes 7 bytes, so 7 fewer # characters bring the file to
        // the limit exactly.
        out << "wait 1\n" << std::string(app::kMaxScriptBytes - 7, '#');
    }
    ASSERT_EQ(fs::file_size(script), app::kMaxScriptBytes);
    // Starts with a space because it is appended straight to the other arguments. The autoplay row
    // goes without it and so falls back on the test's home folder.
    const std::string data = " --data-dir " + (tmp.path() / "data").string();
    const std::string out = (tmp.path() / "out").string();
    // The seed here is 2^64 - 1, the largest accepted. The third row repeats --headless, which
    // RunGame already passes, to show that a flag may be given twice while an option with a value
    // may not.
    for (const std::string& args : std::vector<std::string>{"--scene EngineTest --script " + script.string() + data,
                                   "--scene EngineTest --frames 1 --seed 18446744073709551615" + data,
                                   // Right values beside the refused ones: the limits, a flag twice,
                                   // two outputs of their own, a content folder, a mode.
                                   "--scene EngineTest --frames 1 --width 120 --height 8192 --headless" + data,
                                   "--scene EngineTest --frames 2 --dump " + out + ".json --screenshot " + out +
                                       ".png --assets " + STACKRISE_ASSET_DIR + data,
                                   "--autoplay --autoplay-mode static --games 1 --seed 3"}) {
        const RunResult r = RunGame(tmp.path(), args);
        EXPECT_EQ(r.code, 0) << args << "\n" << r.output;
    }
}

// A save whose header names a schema format SQLite does not know: once this failed every start.
TEST(BadInput, DamagedSaveIsMovedAsideAndTheGameStartsWithWhatItHeld) {
    // Makes a real store with two rows, spoils one header byte, then starts the game twice: the
    // first start must rescue the rows and say so, the second must find nothing left to report.
    TempDir tmp("stackrise-bad-input");
    const fs::path data = tmp.path() / "data", file = data / "prefs.db";
    fs::create_directories(data);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                               "INSERT INTO prefs VALUES('HighScore', 1234), ('Stage', 4);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the file is read as plain bytes, so that the copy is the finished database and
    // no handle stays open on it while the game runs.
    sqlite3_close(db);
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The schema format is a four-byte big-endian number at offset 44 of the header, so byte 47 is
    // its lowest. SQLite knows 1 to 4, and 9 makes it refuse the file while the rows further on
    // stay intact.
    bytes[47] = 9;
    std::ofstream(file, std::ios::binary) << bytes;

    const std::string args = "--scene EngineTest --frames 1 --data-dir " + data.string();
    const RunResult first = RunGame(tmp.path(), args);
    EXPECT_EQ(first.code, 0) << first.output;
    EXPECT_EQ(std::count(first.output.begin(), first.output.end(), '\n'), 1) << first.output;
    EXPECT_NE(first.output.find("unsupported file format"), std::string::npos) << first.output;
    // The two are the HighScore and Stage rows inserted above, so the count shows that both were
    // read out of the damaged file.
    EXPECT_NE(first.output.find("kept the 2 preferences"), std::string::npos) << first.output;

    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().starts_with("prefs.db.corrupt-")) aside.push_back(e.path());
    // Stops here unless there is exactly one, since the next lines open aside[0].
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    // The file moved aside must be the damaged one byte for byte, with nothing repaired or lost in
    // the move.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);

    const RunResult second = RunGame(tmp.path(), args);
    EXPECT_EQ(second.code, 0) << second.output;
    // Silence shows that the first start left a good store behind: a store still damaged would be
    // reported again.
    EXPECT_EQ(second.output, "");
}

// What the player keeps, the store and a script, survives an output aimed at it.
TEST(BadInput, OutputsNeverOverwriteTheStoreOrTheScript) {
    TempDir tmp("stackrise-bad-input");
    const fs::path data = tmp.path() / "data";
    // A normal run makes the store the rest of the test aims at, so nothing after it makes sense
    // if this fails.
    ASSERT_EQ(RunGame(tmp.path(), "--scene EngineTest --frames 1 --data-dir " + data.string()).code, 0);
    const fs::path store = data / "prefs.db";
    // A file shorter than 16 bytes leaves the rest of the text as NULs, and a missing one gives 16
    // of them, so neither can match a store's head.
    auto head = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::string text(16, '\0');
        in.read(text.data(), 16);
        return text;
    };
    const std::string storeHead = head(store);
    // Makes sure the head being guarded is that of a real database; rfind with position 0 asks
    // whether the text starts with it.
    ASSERT_EQ(storeHead.rfind("SQLite format 3", 0), 0u);
    const fs::path script = tmp.path() / "self.txt";
    std::ofstream(script) << "wait 1\ndump " << script.string() << "\n";
    const fs::path intoStore = tmp.path() / "store.txt";
    std::ofstream(intoStore) << "wait 1\ndump " << store.string() << "\n";
    struct Case {
        std::string args, says;
    };
    const Case cases[] = {
        {"--frames 1 --data-dir " + data.string() + " --dump " + store.string(), "is a file the game keeps in the data folder"},
        {"--frames 1 --data-dir " + data.string() + " --screenshot " + store.string(), "is a file the game keeps in the data folder"},
        // Without --data-dir the default folder is the player's.
        {"--frames 1 --dump " + (tmp.path() / "home/stackrise/prefs.db").string(), "is a file the game keeps in the data folder"},
        {"--scene EngineTest --data-dir " + data.string() + " --script " + script.string(),
         "self.txt:2: the dump would overwrite the script itself"},
        {"--scene EngineTest --data-dir " + data.string() + " --script " + intoStore.string(),
         "store.txt:2: '" + store.string() + "' is a file the game keeps in the data folder"},
    };
    fs::create_directories(tmp.path() / "home/stackrise");
    // Plain text stands in for the player's store, so overwriting it would show at once. The table
    // above holds only its path, so making it this late is early enough.
    std::ofstream(tmp.path() / "home/stackrise/prefs.db") << "kept";
    for (const Case& c : cases) {
        const RunResult r = RunGame(tmp.path(), c.args);
        EXPECT_NE(r.code, 0) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    EXPECT_EQ(head(store), storeHead);
    // The file has four bytes and head pads to 16, so only the first four are compared.
    EXPECT_EQ(head(tmp.path() / "home/stackrise/prefs.db").substr(0, 4), "kept");
    std::ifstream in(script);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "wait 1\ndump " + script.string() + "\n");

    // Beside those files the folder is the player's: a picture or a dump there is written.
    for (const char* output : {"--dump", "--screenshot"}) {
        // Skipping the two dashes gives dump.out and screenshot.out, names that differ from those
        // of the game's own files.
        const fs::path beside = data / (std::string(output + 2) + ".out");
        const RunResult r = RunGame(tmp.path(), "--frames 1 --data-dir " + data.string() + " " + output + " " + beside.string());
        EXPECT_EQ(r.code, 0) << output << "\n" << r.output;
        EXPECT_TRUE(fs::is_regular_file(beside)) << beside;
    }
    // Checked once more, since the accepted runs opened the same data folder and wrote next to the
    // store.
    EXPECT_EQ(head(store), storeHead);
}

}  // namespace
