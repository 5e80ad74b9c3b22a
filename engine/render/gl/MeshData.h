// The solid meshes, built in code: positions and normals with triangle indices, wound
// counter-clockwise seen from outside. Every mesh fits the unit cube centred on the origin
// (the cylinder stands along y); the quad lies in the x-y plane facing -z; the ramp is the
// half of the cube under the plane through its bottom front and top back edges.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

namespace eng::gl {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    bool closed = true;  // a closed mesh can skip its back faces
};

MeshData BuildMesh(MeshKind kind);

}  // namespace eng::gl
