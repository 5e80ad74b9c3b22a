// A short soak: the autoplayers play a hundred games headless, both modes of the block puzzle
// in its two scenes, the number puzzle's games and both drawing boards in turn. Nothing may go wrong on the way: no game stuck, no traced shape left uncut, no
// error logged, no exception; scripts/test.sh also runs it under the address and
// undefined-behaviour sanitizers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/Soak.h"

namespace {

TEST(Soak, AHundredMixedGamesInEveryPlayedSceneWithoutFault) {
    app::SoakOptions options;
    options.games = 100;
    options.gamesPerScene = 10;
    options.seed = 17;
    int rising = 0, staticGames = 0, numbers = 0, boards = 0;
    std::set<std::string> scenes;
    options.onGame = [&](const std::string& scene, const std::string& line) {
        scenes.insert(scene);
        if (scene == "Numoria") ++numbers;
        else if (scene.rfind("DrawBoard", 0) == 0) ++boards;
        else (line.find(" mode=rising ") != std::string::npos ? rising : staticGames) += 1;
    };
    const app::SoakResult r = app::RunSoak(options);
    EXPECT_EQ(r.games, 100);
    EXPECT_EQ(r.faults, 0);
    for (const std::string& line : r.faultLines) ADD_FAILURE() << line;
    EXPECT_EQ(rising, 20);
    EXPECT_EQ(staticGames, 20);
    EXPECT_EQ(numbers, 20);
    EXPECT_EQ(boards, 40);  // a drawing board's game runs from its load to its Restart
    EXPECT_EQ(scenes, (std::set<std::string>{"Stackrise", "BlockCutErase", "Numoria", "DrawBoard", "DrawBoardBlockCut"}));
}

}  // namespace
