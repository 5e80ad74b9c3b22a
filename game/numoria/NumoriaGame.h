// The number puzzle as the app sees it: one call registers its scene ("Numoria"), its looks
// (pictures and clips), its autoplayer and its card on the home screen. The app's game list
// calls it; its stored keys are in NumoriaKeys.h.
#pragma once

class GameList;

// The number puzzle reads nothing from the content folder today.
void RegisterNumoriaGame(GameList& games);
