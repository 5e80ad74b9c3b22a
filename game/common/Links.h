// The outside pages both puzzles' controls open: the store page of the app (which holds every
// game), the maker's developer page and its social-network pages. They are configuration and
// live here only, so a release changes them in one place. OpenLink hands one to the engine's
// URL opener (the system browser or store); never to a shell.
#pragma once

namespace eng {
class Component;
class Engine;
class Text;
}

namespace Links {

// The store page of this game (rating, and the number puzzle's way back to the block puzzle).
inline constexpr const char* ThisGameStore = "https://play.google.com/store/apps/details?id=games.stackrise";
// The maker's developer page in the store.
inline constexpr const char* DeveloperPage = "https://play.google.com/store/apps/dev?id=stackrise.games";
// The maker's pages on two social networks.
inline constexpr const char* SocialPage = "https://www.facebook.com/stackrise.games";
inline constexpr const char* SocialPage2 = "https://twitter.com/stackrisegames";

// A screen controller's link control. With no opener (tests, headless) the request is logged.
// Returns false when the opener could not open the address.
bool OpenLink(eng::Engine& engine, const char* url);

inline constexpr const char* kCannotOpen = "Could not open the page";
// The same, and a page that cannot be opened is said in the game: in status, cleared by owner
// clearAfter seconds later (unless something else was written there meanwhile).
bool OpenLink(eng::Component& owner, const char* url, eng::Text* status, double clearAfter = 2.5);

}  // namespace Links
