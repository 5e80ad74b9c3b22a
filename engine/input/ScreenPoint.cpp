#include "engine/input/ScreenPoint.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/PointerDispatch.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace eng {

std::optional<Vec2> ScreenPointOf(const SceneObject& obj) {
    Scene& scene = obj.scene();
    if (obj.GetComponent<RectTransform>()) {
        // Laid out now: the control may have moved since the frame's own layout.
        auto& ui = scene.System<UiSystem>();
        ui.Layout(scene);
        return ui.ScreenPointOf(obj);
    }
    return PointerDispatch::ScreenPointOf(obj);
}

}  // namespace eng
