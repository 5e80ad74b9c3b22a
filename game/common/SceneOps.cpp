/*
 * Null-tolerant wrappers around scene objects, their components and sounds: actions on an unset
 * reference do nothing, and questions about one answer false. The component overloads act on the
 * object that holds the component.
 */
#include "game/common/SceneOps.h"

#include "engine/audio/SoundSource.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"

namespace sceneops {

void SetText(eng::Text* t, const std::string& s) {
    if (t) t->text = s;
}

void Show(eng::SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}

void Show(eng::Component* c, bool on) {
    if (c) c->gameObject().SetActive(on);
}

void ShowOf(eng::Component* c, bool on) { Show(c, on); }

bool Shown(const eng::Component* c) { return c && c->gameObject().activeSelf(); }
bool Shown(const eng::SceneObject* o) { return o && o->activeSelf(); }

bool Visible(const eng::Component* c) { return c && c->gameObject().activeInHierarchy(); }
bool Visible(const eng::SceneObject* o) { return o && o->activeInHierarchy(); }

void PlaySound(eng::SoundSource* s, float pitch) {
    if (!s) return;
    // The pitch stays on the source, so a later call with the default -1 plays at it again.
    if (pitch > 0) s->pitch = pitch;
    s->Play();
}

bool IsWithin(const eng::SceneObject* inner, const eng::SceneObject& outer) {
    // Starts at inner itself and climbs the parents; a null inner never enters the loop.
    for (const eng::SceneObject* o = inner; o; o = o->parent())
        if (o == &outer) return true;
    return false;
}

}  // namespace sceneops
