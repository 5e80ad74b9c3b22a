// One offered shape template: the parent of its child cubes, shown above the board. It keeps
// its step list (the shape up to translation) so the recogniser can compare traces with it,
// and colours itself by whether the fit check found a place for it.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {
class Animation;
class Transform;
}  // namespace eng

class BlockParent : public eng::Component {
public:
    // (scene) the child cubes, on a unit grid with equal local y.
    std::vector<eng::Transform*> childs;
    // The children's local positions, sorted by x then z; one entry per child.
    std::vector<eng::Vec3> childBlocks;
    // The step list: childBlocks[k] - childBlocks[k + 1]; empty for a single cube.
    std::vector<eng::Vec3> diffs;
    // (scene) each child's place on the unit grid, centred on the shape, as built. Drawing in
    // a slot lays the children out from these every time: moving them on from where the last
    // showing left them would let rounding pile up until the steps no longer match a trace.
    std::vector<eng::Vec3> gridCells;
    // (scene) the template's own animation, with the clip "MinoAnim" (show and hide).
    eng::Animation* minoAnim = nullptr;

    static constexpr eng::Color kFitColor = eng::Color::Rgb255(224, 227, 25);
    static constexpr eng::Color kNoFitColor = eng::Color::Rgb255(154, 154, 154);

    // Switched on: step list, fitting colour, "MinoAnim" forward from the start.
    void OnEnable() override;
    // The fit check colours the whole shape.
    void EnabledColor();
    void NonMachedColor();
    // The recogniser hides a used shape: "MinoAnim" backward, then off after 0.51 s.
    void Disble();
    void SetFalse();
    // The supply shows the template again: a pending hide is dropped and the show replays.
    void Reshow();

    bool SingleCube() const { return childBlocks.size() == 1; }
    // True while it is switched on (on display).
    bool OnDisplay() const;

private:
    void Colour(const eng::Color& c);
};
