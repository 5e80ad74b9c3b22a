// The rating prompt's counter, kept under "RateCheck": each chance to ask counts, the game's
// own rule says when the prompt shows and what the counter becomes, and a player who rated is
// never asked again. The rules differ per game (ShapeChecker's and NumoriaRules::RateStep);
// both screen controllers count through here.
#pragma once
#include <functional>

namespace eng {
class Component;
class Prefs;
class SceneObject;
class Text;
}  // namespace eng

namespace rateprompt {

struct RateVerdict {
    bool show = false;  // the prompt comes up
    int store = 0;      // the counter from now on
};
using Rule = RateVerdict (*)(int counter);

// Stored once the player has rated.
inline constexpr int kRated = 99;

// One chance to ask: shows prompt when rule says so and stores its counter (a counter left as
// it was is not written). Returns the counter as it was read.
int Count(eng::Prefs& prefs, eng::SceneObject* prompt, Rule rule);
void MarkRated(eng::Prefs& prefs);

// A prompt must not cover an overlay the player is still looking at (a completed stage): show
// runs once blocked() is false, checked each frame by a routine of owner ("RatePromptWait"; a
// newer request replaces a waiting one).
void ShowWhenClear(eng::Component& owner, std::function<bool()> blocked, std::function<void()> show);

inline constexpr const char* kThanks = "Thanks for rating!";
// Thanks the player in a status line after a rating; clearAfter seconds later the line is
// cleared, unless something else has been written there meanwhile.
void Thank(eng::Component& owner, eng::Text* status, double clearAfter = 2.5);

}  // namespace rateprompt
