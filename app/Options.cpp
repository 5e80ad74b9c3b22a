#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <limits>

namespace app {

namespace {

// A whole-number option: CLI11's own number checks name the whole range of a double when they
// fail, and its conversion to an unsigned type wraps a minus sign round instead of refusing it.
template <class Number>
CLI::Validator WholeNumber(Number least, const std::string& range) {
    return CLI::Validator(
        [least, range](std::string& text) -> std::string {
            Number value{};
            const char* end = text.data() + text.size();
            const auto [used, ec] = std::from_chars(text.data(), end, value);
            if (text.empty() || ec != std::errc() || used != end || value < least)
                return "'" + text + "' is not a whole number " + range;
            return {};
        },
        "INT " + range);
}

CLI::Validator WholeNumberFrom(long least) { return WholeNumber(least, "of at least " + std::to_string(least)); }

// The progress file sits in this folder: an empty or relative one would land in the player's
// own folder or wherever the game happened to be started.
CLI::Validator AbsoluteFolder() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (!std::filesystem::path(text).is_absolute())
                return "'" + text + "' is not an absolute folder path";
            return {};
        },
        "ABSOLUTE DIR");
}

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"stackrise: four casual touch games; the block-shape puzzle first"};
    cli.add_option("--scene", o.scene, "first scene to open")->capture_default_str();
    cli.add_option("--data-dir", o.dataDir, "where progress is kept (default $XDG_DATA_HOME/stackrise)")
        ->check(AbsoluteFolder());
    std::uint64_t seed = 0;
    auto* seedOpt = cli.add_option("--seed", seed, "seed of the game's random draws (replays a run)")
                        ->check(WholeNumber<std::uint64_t>(
                            0, "from 0 to " + std::to_string(std::numeric_limits<std::uint64_t>::max())));
    cli.add_flag("--headless", o.headless, "no window and no sound device; frame time exactly 1/30 s");
    long frames = 0;
    auto* framesOpt = cli.add_option("--frames", frames, "stop after this many frames")->check(WholeNumberFrom(0));
    long holdAt = 0;
    auto* holdOpt = cli.add_option("--hold-at-frame", holdAt,
                                   "after this frame print \"held at frame N\" and wait to be killed (kill tests)")
                        ->check(WholeNumberFrom(1));
    cli.add_option("--script", o.script, "play the commands of this file (see README)");
    cli.add_option("--dump", o.dump, "write the observable state as JSON at the end");
    cli.add_option("--screenshot", o.screenshot, "write the last frame as PNG");
    cli.add_option("--assets", o.assets, "folder of the content files");
    cli.add_option("--width", o.width, "window width")->check(CLI::Range(120, 8192));
    cli.add_option("--height", o.height, "window height")->check(CLI::Range(120, 8192));
    cli.add_flag("--verbose", o.verbose, "show information lines of the log");
    cli.add_flag("--autoplay", o.autoplay,
                 "let the scene's autoplayer play; one line per game on stdout");
    cli.add_option("--autoplay-mode", o.autoplayMode,
                   "games the autoplayer starts (block puzzle: rising, static or mixed; default: its first)");
    long games = 0;
    auto* gamesOpt = cli.add_option("--games", games, "with --autoplay: stop after this many games")
                         ->check(WholeNumberFrom(1));
    cli.add_flag("--exit-after-first-frame", o.exitAfterFirstFrame,
                 "stop once the first frame is shown; print its time and the memory in use");
    cli.add_flag("--services-offline", o.servicesOffline, "game services act as if there were no connection");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "stackrise: " << e.what() << " (see --help)\n";
        return 2;
    }
    if (seedOpt->count()) o.seed = seed;
    if (framesOpt->count()) o.frames = frames;
    if (holdOpt->count()) o.holdAtFrame = holdAt;
    if (gamesOpt->count()) o.games = games;
    if (o.games && !o.autoplay) {
        std::cerr << "stackrise: --games counts autoplayed games; add --autoplay (see --help)\n";
        return 2;
    }
    if (o.autoplay && !o.script.empty()) {
        std::cerr << "stackrise: --autoplay and --script both give the input; use one (see --help)\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace app
