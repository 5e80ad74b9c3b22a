// A solid mesh drawn with flat shading in its colour: cubes, quads, spheres, cylinders, ramps.
// Every mesh fits the unit cube centred on its object (the cylinder stands along y; the quad
// lies in the local x-y plane; the ramp's slope climbs from the bottom front edge, z = -0.5,
// to the top back edge, z = +0.5), so the transform's scale is the mesh's size.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

enum class MeshKind { Cube, RoundedCube, Quad, Sphere, Cylinder, Ramp };

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::Cube;
    Color color{};
    bool lit = true;  // flat-shaded light; off draws the plain colour
};

}  // namespace eng
