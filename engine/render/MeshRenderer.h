// A solid mesh drawn with flat shading in its colour: cubes, quads, spheres, cylinders, ramps.
// Every mesh fits the unit cube centred on its object (the cylinder stands along y; the quad
// lies in the local x-y plane; the ramp's slope climbs from the bottom front edge, z = -0.5,
// to the top back edge, z = +0.5), so the transform's scale is the mesh's size.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

// LowRoundedCube is RoundedCube's shape and shading in a quarter of its triangles (its flat
// parts are not divided), for the many small boxes of a 3D view.
enum class MeshKind { Cube, RoundedCube, Quad, Sphere, Cylinder, Ramp, LowRoundedCube };

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::Cube;
    Color color{};
    bool lit = true;  // flat-shaded light; off draws the plain colour
    // A cube that only ever lies behind the rest, such as a road or the ground: drawn first,
    // as flat fills of its faces (see Backdrop.h), which cost the rasteriser far less than
    // the mesh and stay the same while the camera slides along them. Other kinds ignore it.
    bool backdrop = false;
};

}  // namespace eng
