// The outside pages the number puzzle's options open: the maker's two social-network pages,
// the store page of the game (which holds both puzzles) and the maker's developer page. They
// are configuration; the screen controller opens them through the engine's URL opener.
#pragma once

namespace NumoriaLinks {

inline constexpr const char* SocialPage = "https://www.facebook.com/stackrise.games";
inline constexpr const char* SocialPage2 = "https://twitter.com/stackrisegames";
// This game's store page; the block puzzle ships in the same app, so its page is this one.
inline constexpr const char* GameStore = "https://play.google.com/store/apps/details?id=games.stackrise";
inline constexpr const char* DeveloperPage = "https://play.google.com/store/apps/dev?id=stackrise.games";

}  // namespace NumoriaLinks
