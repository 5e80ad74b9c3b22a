// An effect that is copied fresh for every showing (the black-cube burst, the column effect)
// removes its copy once it has played and switched itself off; pooled effects only switch
// off, so they can be handed out again.
#pragma once
#include "engine/core/Component.h"

namespace eng {
class SceneObject;
}

class OneShotEffect : public eng::Component {
public:
    eng::SceneObject* root = nullptr;  // the copy to remove; its own object when unset

    void OnDisable() override;
};
