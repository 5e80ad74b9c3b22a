/*
 * Asks the scene for each built-in system by type and drops the result, since the first request
 * for a type is what makes it.
 */
#include "engine/DefaultSystems.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Scene.h"
#include "engine/input/PointerDispatch.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void InstallDefaultSystems(Scene& scene) {
    scene.System<UiSystem>();
    scene.System<PointerDispatch>();
    scene.System<PhysicsWorld>();
    scene.System<TweenSystem>();
    scene.System<AnimationSystem>();
}

}  // namespace eng
