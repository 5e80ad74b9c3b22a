/*
 * Switching off triggers the removal, skipped when the target is already destroyed.
 */
#include "game/common/OneShotEffect.h"

#include "engine/core/SceneObject.h"

void OneShotEffect::OnDisable() {
    eng::SceneObject* target = root ? root : &gameObject();
    if (!target->destroyed()) target->Destroy();
}
