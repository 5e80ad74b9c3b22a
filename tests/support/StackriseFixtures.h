// Shared set-ups for the block-shape puzzle's scene tests: a game started from the home screen,
// an offer of chosen templates, and a board laid out from rows of characters.
#pragma once
#include <string>
#include <vector>

#include "support/SceneHarness.h"

// A returning player (so the home screen shows and no tutorial runs) starts a game by
// tapping the mode's control; returns once the home screen has faded out.
void StartGame(SceneHarness& h, const char* modeControl);
// Replaces the offer with these templates, in slot order at the slots' positions.
void SetOffer(SceneHarness& h, const std::vector<int>& templates);
// The offer as template indices.
std::vector<int> OfferIndices(SceneHarness& h);
// Lays the board out from rows given top (row 8) first: '.' empty, 'o' plain, 'b' black.
void LayBoard(SceneHarness& h, const std::vector<std::string>& rowsTopFirst);
