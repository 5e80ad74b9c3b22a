// What a mode's card on the home screen shows while that mode has a game in progress: the
// card says "CONTINUE" with the game's score under its title (a tap on the card goes on with
// it), and a small control beside starts a new game instead. The card's own texts stay.
#pragma once
#include <functional>
#include <string>

#include "game/stackrise/GameSave.h"

namespace eng {
class SceneObject;
}
class BoardManager;
class SceneUi;

// The card and the names of its caption and hint ("<name> caption", "<name> hint"); wide is
// the rising and static cards' shape, else the small levels card. newGame starts a new game.
void AddContinueRow(SceneUi& ui, eng::SceneObject* card, const std::string& name, bool wide, BoardManager& bm,
                    gamesave::Mode mode, std::function<void()> newGame);

// The card's line for a save with this score ("CONTINUE 1234"; the levels mode has no score).
std::string ContinueLine(gamesave::Mode mode, int score);
