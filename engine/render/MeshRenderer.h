// A solid mesh drawn with flat shading in its colour: cubes, quads, spheres, cylinders.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

enum class MeshKind { Cube, RoundedCube, Quad, Sphere, Cylinder };

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::Cube;
    Color color{};
    bool lit = true;  // flat-shaded light; off draws the plain colour
};

}  // namespace eng
