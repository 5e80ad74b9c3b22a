// One-line scene chores that every game's controllers and players repeat: setting a text,
// showing or hiding an object, asking whether it is up, playing a sound. A scene reference may
// be left unset in a stripped-down scene (tests build only what they need); each one skips it.
// Used by the puzzles' boards, their screen controllers and their players.
#pragma once
#include <string>

namespace eng {
class Component;
class SceneObject;
class SoundSource;
class Text;
}  // namespace eng

namespace sceneops {

void SetText(eng::Text* t, const std::string& s);
void Show(eng::SceneObject* o, bool on);
void Show(eng::Component* c, bool on);  // its object
void ShowOf(eng::Component* c, bool on);
// Switched on itself (its parents may still hide it): what a controller asks of its panels.
bool Shown(const eng::Component* c);
bool Shown(const eng::SceneObject* o);
// Actually on screen, parents included: what a player asks before touching something.
bool Visible(const eng::Component* c);
bool Visible(const eng::SceneObject* o);
// A pitch of zero or less keeps the source's own.
void PlaySound(eng::SoundSource* s, float pitch = -1);
// True when inner is outer or lies below it (a control under the finger belongs to outer).
bool IsWithin(const eng::SceneObject* inner, const eng::SceneObject& outer);

}  // namespace sceneops
