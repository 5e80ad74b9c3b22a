// A short soak: the autoplayers play 120 games headless, both modes of the block puzzle in its
// two scenes, the number puzzle's games, both drawing boards and the ball course in turn. Nothing may go wrong on the way: no game stuck, no traced shape left uncut, no
// error logged, no exception; scripts/test.sh also runs it under the address and
// undefined-behaviour sanitizers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/Soak.h"

namespace {

TEST(Soak, MixedGamesInEveryPlayedSceneWithoutFault) {
    app::SoakOptions options;
    options.games = 120;
    options.gamesPerScene = 10;
    options.seed = 17;
    int rising = 0, staticGames = 0, numbers = 0, boards = 0, courses = 0;
    std::set<std::string> scenes;
    options.onGame = [&](const std::string& scene, const std::string& line) {
        scenes.insert(scene);
        if (scene == "Numoria") ++numbers;
        else if (scene.rfind("DrawBoard", 0) == 0) ++boards;
        else if (scene == "BallCourse") ++courses;
        else (line.find(" mode=rising ") != std::string::npos ? rising : staticGames) += 1;
    };
    const app::SoakResult r = app::RunSoak(options);
    EXPECT_EQ(r.games, 120);
    EXPECT_EQ(r.faults, 0);
    for (const std::string& line : r.faultLines) ADD_FAILURE() << line;
    EXPECT_EQ(rising, 20);
    EXPECT_EQ(staticGames, 20);
    EXPECT_EQ(numbers, 20);
    EXPECT_EQ(boards, 40);  // a drawing board's game runs from its load to its Restart
    EXPECT_EQ(courses, 20);  // a course's game is one level, finished or crashed
    EXPECT_EQ(scenes, (std::set<std::string>{"Stackrise", "BlockCutErase", "Numoria", "DrawBoard", "DrawBoardBlockCut",
                                             "BallCourse"}));
}

// Every game of every scene is a replay that ends where the game did: played back in an engine
// of its own it reaches the same score and the very same state dump (board, texts, stored values).
TEST(Soak, EveryGameReplaysToTheStateItEndedIn) {
    app::SoakOptions options;
    options.games = 36;
    options.gamesPerScene = 6;
    options.seed = 23;
    options.checkReplays = true;
    const app::SoakResult r = app::RunSoak(options);
    for (const std::string& line : r.faultLines) ADD_FAILURE() << line;
    EXPECT_EQ(r.replayDifferences, 0);
    // A course crash is an end too; a reload after a player's fault is not, hence "at least".
    EXPECT_GE(r.replaysChecked, 30);
}

}  // namespace
