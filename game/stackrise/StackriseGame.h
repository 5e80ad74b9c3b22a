// The block-shape puzzle as the app sees it: one call registers its scenes ("Stackrise",
// "BlockCutErase"), its looks (pictures and clips) and the autoplayer both scenes share.
// Its home screen lists the other games' entries on the same list. Its stored keys are in
// StackriseKeys.h.
#pragma once

class GameList;

// The content folder's shapes.json, broken or missing, throws std::runtime_error naming it,
// before any scene exists.
void RegisterStackriseGame(GameList& games);
