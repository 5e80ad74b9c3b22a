// The drawing board as the app sees it: one call registers its two scenes ("DrawBoard" and its
// drawing-only mode "DrawBoardBlockCut"), its looks, an autoplayer for each scene and its badge
// on the home screen. The app's game list calls it; its stored key is in DrawBoardKeys.h.
#pragma once

class GameList;

// The drawing board reads nothing from the content folder.
void RegisterDrawBoardGame(GameList& games);
