// A short soak: the autoplayer plays forty games of both modes in both scenes of the puzzle
// headless. Nothing may go wrong on the way: no game stuck, no traced shape left uncut, no
// error logged, no exception; scripts/test.sh also runs it under the address and
// undefined-behaviour sanitizers.
#include <gtest/gtest.h>

#include "app/Soak.h"

namespace {

TEST(Soak, FortyMixedGamesInBothScenesWithoutFault) {
    app::SoakOptions options;
    options.games = 40;
    options.gamesPerScene = 10;
    options.seed = 17;
    int rising = 0, staticGames = 0;
    options.onGame = [&](const app::GameRecord& g) { (g.mode == "rising" ? rising : staticGames) += 1; };
    const app::SoakResult r = app::RunSoak(options);
    EXPECT_EQ(r.games, 40);
    EXPECT_EQ(r.faults, 0);
    for (const std::string& line : r.faultLines) ADD_FAILURE() << line;
    EXPECT_EQ(rising, 20);
    EXPECT_EQ(staticGames, 20);
}

}  // namespace
