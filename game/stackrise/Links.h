// The outside pages the games' controls open: store pages, the maker's developer page and its
// social-network pages. They are configuration and live here only, so a release changes them in
// one place. Both puzzles' screen controllers open them through the engine's URL opener, which
// hands them to the system browser or store (headless runs log them); never through a shell.
#pragma once

namespace Links {

// The store page of this game (rating, and the number puzzle's way back to this game).
inline constexpr const char* ThisGameStore = "https://play.google.com/store/apps/details?id=games.stackrise";
// The store page of the maker's other game, promoted on the home screen's options.
inline constexpr const char* DrizzleFoxStore = "https://play.google.com/store/apps/details?id=games.stackrise.drizzlefox";
// The maker's developer page in the store.
inline constexpr const char* DeveloperPage = "https://play.google.com/store/apps/dev?id=stackrise.games";
// The maker's pages on two social networks.
inline constexpr const char* SocialPage = "https://www.facebook.com/stackrise.games";
inline constexpr const char* SocialPage2 = "https://twitter.com/stackrisegames";

}  // namespace Links
