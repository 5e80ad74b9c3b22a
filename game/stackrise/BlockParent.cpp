/*
 * Readies a shape for display and takes it away again. Enabling it derives the steps for the fit
 * search from its children's positions, resets the colour and plays the animation; Disble switches
 * it off after a delay, which Reshow can cancel.
 */
#include "game/stackrise/BlockParent.h"

#include "engine/anim/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/stackrise/ShapeRules.h"

void BlockParent::OnEnable() {
    if (childs.size() > 1) {
        // In place: a shape is shown again after nearly every cut.
        childBlocks.clear();
        for (eng::Transform* t : childs) childBlocks.push_back(t->localPosition);
        // StepsOfSorted expects points already in order, so the sort must come first.
        ShapeRules::SortPoints(childBlocks);
        ShapeRules::StepsOfSorted(childBlocks, diffs);
    }
    EnabledColor();
    if (minoAnim) minoAnim->Play("MinoAnim", 1, 0);
}

void BlockParent::EnabledColor() { Colour(kFitColor); }

void BlockParent::NonMachedColor() { Colour(kNoFitColor); }

void BlockParent::Disble() {
    if (minoAnim) minoAnim->Play("MinoAnim", -1, -1);
    Invoke("SetFalse", 0.51, [this] { SetFalse(); });
}

void BlockParent::SetFalse() { gameObject().SetActive(false); }

void BlockParent::Reshow() {
    // A shape still playing its hide must not vanish after it was offered again.
    CancelInvoke("SetFalse");
    // A shape still active gets OnEnable called directly, so its steps, colour and animation start
    // afresh.
    if (gameObject().activeSelf()) OnEnable();
    else gameObject().SetActive(true);
}

bool BlockParent::OnDisplay() const { return gameObject().activeSelf(); }

void BlockParent::Colour(const eng::Color& c) {
    for (eng::Transform* t : childs)
        if (auto* sr = t->object().GetComponentInChildren<eng::SpriteRenderer>(true)) sr->color = c;
}
