/*
 * Turns the command line into an Options, refusing values and combinations that cannot work. Each
 * option is declared with its target and mostly with a check of its own value; a scan of argv for
 * repeated options and missing values runs before CLI11 parses. What needs more than one source is
 * settled afterwards: optional values are copied, the server comes from the option or the
 * environment, and clashing options or output paths are refused. A refusal goes through Refuse and
 * gives exit code 2; nullopt means the run may start.
 */
#include "app/Options.h"

#include <cstdlib>

#include <CLI/CLI.hpp>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <limits>
#include <set>
#include <string_view>
#include <type_traits>

#include "app/OutputFile.h"
#include "engine/core/LogText.h"
#include "engine/prefs/DataDir.h"
#include "engine/services/ServerUrl.h"

namespace app {

namespace {

namespace fs = std::filesystem;

std::string Shown(const std::string& text) { return eng::QuoteLogText(text); }
std::string ShownPath(const std::string& path) { return eng::QuoteLogPath(path); }

// A whole-number option: CLI11's own number checks name the whole range of a double when they
// fail, and its conversion to an unsigned type wraps a minus sign round instead of refusing it.
template <class Number>
CLI::Validator WholeNumber(Number least, Number most) {
    // The upper end is named when it is a real limit or the type is unsigned: 120 and 8192 read
    // "from 120 to 8192", while a long limited only by its type reads "of at least 1".
    const bool topShown = most < std::numeric_limits<Number>::max() || std::is_unsigned_v<Number>;
    const std::string range = topShown ? "from " + std::to_string(least) + " to " + std::to_string(most)
                                       : "of at least " + std::to_string(least);
    // CLI11 takes an empty string as passed and anything else as the error text. The limits are
    // captured by value because the check runs after this function has returned.
    return CLI::Validator(
        [least, most, range, topShown](std::string& text) -> std::string {
            Number value{};
            const char* end = text.data() + text.size();
            // from_chars skips no blanks, and takes no minus sign for an unsigned type, so "-1" as
            // a seed fails here instead of wrapping round. It stops at the first character that
            // does not fit: "12x" leaves used short of end and is refused below.
            const auto [used, ec] = std::from_chars(text.data(), end, value);
            // Digits to the very end, but too many for the type. A leading minus is left out,
            // since such a number is too small, not too large.
            const bool tooLarge =
                !text.empty() && used == end && ec == std::errc::result_out_of_range && text[0] != '-';
            if (tooLarge && !topShown) return Shown(text) + " is too large (at most " + std::to_string(most) + ")";
            if (text.empty() || ec != std::errc() || used != end || value < least || value > most)
                return Shown(text) + " is not a whole number " + range;
            return {};
        },
        "INT " + range);
}

// An empty value would otherwise read as the option left out, and the run would quietly do
// without what was asked for.
CLI::Validator NotEmpty(const std::string& what) {
    // Catches the empty word of --scene ""; the form --scene= is already refused by
    // RepeatedOrMissing.
    return CLI::Validator(
        [what](std::string& text) -> std::string { return text.empty() ? "an empty value names no " + what : ""; },
        "");
}

// The progress file sits in this folder: an empty or relative one would land in the player's
// own folder or wherever the game happened to be started.
CLI::Validator AbsoluteFolder() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // An empty path is not absolute, so an empty value is refused here too.
            if (!fs::path(text).is_absolute()) return ShownPath(text) + " is not an absolute folder path";
            return {};
        },
        "ABSOLUTE DIR");
}

CLI::Validator ExistingFolder() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::error_code ec;
            if (text.empty()) return "an empty value names no folder";
            // With an error code the test throws nothing: a folder that cannot be looked up is
            // refused like one that is not there.
            if (!fs::is_directory(text, ec)) return ShownPath(text) + " is not a folder";
            return {};
        },
        "DIR");
}

// A file written when the run is over: refused now if it cannot be one, rather than after a
// long run.
CLI::Validator OutputFile() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text.empty()) return "an empty value names no file";
            std::error_code ec;
            if (fs::is_directory(text, ec)) return ShownPath(text) + " is a folder, not a file";
            const fs::path folder = fs::path(text).parent_path();
            // A bare name such as out.json has no parent and goes to the current folder, so there
            // is no folder to look for.
            if (!folder.empty() && !fs::is_directory(folder, ec))
                return ShownPath(text) + " cannot be made: " + ShownPath(folder.string()) + " is not a folder";
            return {};
        },
        "FILE");
}

// CLI11 says "At Most 1 required but received 2" of an option given twice, and names a type
// for a value left out: both are said in plain words before it parses.
std::optional<std::string> RepeatedOrMissing(const CLI::App& cli, int argc, char** argv) {
    // Walks argv one option at a time. For --seed 5 --seed 6 it notes --seed, steps over 5 and
    // refuses the second --seed.
    std::set<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg.rfind("--", 0) != 0) continue;
        const std::size_t eq = arg.find('=');
        const std::string name(arg.substr(0, eq));
        const CLI::Option* opt = cli.get_option_no_throw(name);
        // Unknown names get CLI11's message; a flag given twice changes nothing.
        if (!opt || opt->get_items_expected_min() == 0) continue;
        if (!seen.insert(name).second) return name + ": given more than once; give it once";
        if (eq == std::string_view::npos) {
            // A following word that starts with -- is taken as the next option, so --dump
            // --headless is a missing value. An empty or single-dash word passes as a value and is
            // left to the later checks.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0) return name + ": no value given";
            ++i;
        } else if (eq + 1 == arg.size()) {
            return name + ": no value given";
        }
    }
    return std::nullopt;
}

// Hands back the exit code as well as printing, so that ParseOptions can refuse and return in one
// statement.
int Refuse(const std::string& why) {
    std::cerr << "stackrise: " << eng::OneLogLine(why, 400) << " (see --help)\n";
    return 2;
}

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"stackrise: four casual touch games; the block-shape puzzle first"};
    cli.add_option("--scene", o.scene, "first scene to open")->capture_default_str()->check(NotEmpty("scene"));
    cli.add_option("--data-dir", o.dataDir, "where progress is kept (default $XDG_DATA_HOME/stackrise)")
        ->check(AbsoluteFolder());
    // Parsed into a plain number and copied to the optional field only if the option was given, so
    // --seed 0 differs from no seed. frames, holdAt and games work the same way.
    std::uint64_t seed = 0;
    auto* seedOpt = cli.add_option("--seed", seed, "seed of the game's random draws (replays a run)")
                        ->check(WholeNumber<std::uint64_t>(0, std::numeric_limits<std::uint64_t>::max()));
    cli.add_flag("--headless", o.headless, "no window and no sound device; frame time exactly 1/30 s");
    long frames = 0;
    auto* framesOpt = cli.add_option("--frames", frames, "stop after this many frames")
                          ->check(WholeNumber(0L, std::numeric_limits<long>::max()));
    long holdAt = 0;
    auto* holdOpt = cli.add_option("--hold-at-frame", holdAt,
                                   "after this frame print \"held at frame N\" and wait to be killed (kill tests)")
                        ->check(WholeNumber(1L, std::numeric_limits<long>::max()));
    cli.add_option("--script", o.script, "play the commands of this file (see README)")->check(NotEmpty("file"));
    cli.add_option("--dump", o.dump, "write the observable state as JSON at the end")->check(OutputFile());
    cli.add_option("--screenshot", o.screenshot, "write the last frame as PNG")->check(OutputFile());
    cli.add_option("--assets", o.assets, "folder of the content files")->check(ExistingFolder());
    cli.add_option("--width", o.width, "window width")->check(WholeNumber(120, 8192));
    cli.add_option("--height", o.height, "window height")->check(WholeNumber(120, 8192));
    cli.add_flag("--verbose", o.verbose, "show information lines of the log");
    cli.add_flag("--autoplay", o.autoplay,
                 "let the scene's autoplayer play; one line per game on stdout");
    auto* modeOpt = cli.add_option("--autoplay-mode", o.autoplayMode,
                                   "games the autoplayer starts (block puzzle: rising, static or mixed; default: its first)")
                        ->check(NotEmpty("mode"));
    long games = 0;
    auto* gamesOpt = cli.add_option("--games", games, "with --autoplay: stop after this many games")
                         ->check(WholeNumber(1L, std::numeric_limits<long>::max()));
    cli.add_flag("--exit-after-first-frame", o.exitAfterFirstFrame,
                 "stop once the first frame is shown; print its time and the memory in use");
    cli.add_flag("--services-offline", o.servicesOffline, "game services act as if there were no connection");
    std::string server;
    // Has no check of its own: the address may also come from the environment, and both go through
    // CheckServerUrl after parsing.
    auto* serverOpt = cli.add_option("--services-server", server,
                                     "the online services' server (https, or http on 127.0.0.1; default $STACKRISE_SERVER)");
    cli.add_flag("--stop-at-game-end", o.stopAtGameEnd,
                 "stop once the first game has ended (the --dump then shows where its replay ends)");
    cli.add_option("--replay", o.replay,
                   "play this replay file (headless: check it ends as recorded, exit 0 when it does)")
        ->check(NotEmpty("file"));
    try {
        // Comes before the parse so that its wording replaces CLI11's. It also runs ahead of
        // --help, so a repeated option is refused even beside it.
        if (auto why = RepeatedOrMissing(cli, argc, argv)) return Refuse(*why);
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp is itself a ParseError, so it must be caught first or --help would end as a
        // refusal.
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        return Refuse(e.what());
    }
    if (seedOpt->count()) o.seed = seed;
    if (framesOpt->count()) o.frames = frames;
    if (holdOpt->count()) o.holdAtFrame = holdAt;
    if (gamesOpt->count()) o.games = games;
    // The option wins over the variable. Even an empty --services-server "" counts as given, so
    // the variable is not read.
    if (!serverOpt->count()) {
        const char* env = std::getenv("STACKRISE_SERVER");
        if (env && *env) server = env;
    }
    if (!server.empty()) {
        std::string why;
        auto url = eng::CheckServerUrl(server, why);
        if (!url) return Refuse((serverOpt->count() ? "--services-server: " : "STACKRISE_SERVER: ") + why);
        o.servicesServer = *url;
    }
    if (o.games && !o.autoplay) return Refuse("--games counts autoplayed games; add --autoplay");
    if (modeOpt->count() && !o.autoplay) return Refuse("--autoplay-mode picks the autoplayer's mode; add --autoplay");
    // True only for a given --frames 0: an optional without a value never equals 0.
    if (o.exitAfterFirstFrame && o.frames == 0)
        return Refuse("--frames 0 runs no frame for --exit-after-first-frame to stop at; give one of them");
    if (o.autoplay && !o.script.empty()) return Refuse("--autoplay and --script both give the input; use one");
    if (!o.replay.empty() && (o.autoplay || !o.script.empty()))
        return Refuse("--replay plays the recorded input; it takes no --autoplay or --script");
    // What is written at the end must not overwrite the script, nor the one output the other.
    if (!o.dump.empty() && !o.screenshot.empty() && SameFile(o.dump, o.screenshot))
        return Refuse("--dump and --screenshot name the same file; give each its own");
    for (const auto& [option, file] : {std::pair{"--dump", &o.dump}, std::pair{"--screenshot", &o.screenshot}}) {
        if (file->empty()) continue;
        if (!o.script.empty() && SameFile(*file, o.script))
            return Refuse(std::string(option) +
                          " names the script file, which it would overwrite; give it another file");
        // The player's progress lives there: a picture or a dump over the store would lose it.
        fs::path data = o.dataDir;
        // Without --data-dir the default folder is the one to guard. If it cannot be found, data
        // stays empty and KeptInDataFolder answers false, so this check does not refuse the
        // output.
        try {
            if (data.empty()) data = eng::DefaultDataDir();
        } catch (const std::exception&) {
        }
        if (KeptInDataFolder(*file, data))
            return Refuse(std::string(option) + ": " + ShownPath(*file) + " is a file the game keeps in the data folder " +
                          ShownPath(data.string()) + "; give a file elsewhere");
    }
    return std::nullopt;
}

}  // namespace app
