// The subsystems every scene has from its first frame, installed before its builder runs so
// their order within a frame step is fixed: UI layout and hit-testing before the pointer
// dispatch, tweens before animations.
#pragma once

namespace eng {

class Scene;
void InstallDefaultSystems(Scene& scene);

}  // namespace eng
