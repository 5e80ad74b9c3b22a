// What a backdrop box (MeshRenderer::backdrop) draws instead of its mesh: each face turned to
// the camera as one flat fill, its lit colour worked out here, in the camera's normalized
// device coordinates, clipped to the view. The fills are worked out from where the box lies
// relative to the eye and snapped to a fine grid, so a camera that only slides along a long
// road sees the very same fills frame after frame: the damage finds nothing changed there and
// the cached layer keeps them, where the road as a mesh is shaded again whole every frame.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Math.h"
#include "engine/render/gl/GlDevice.h"

namespace eng {

class Camera;

// A camera's projection, in double precision and without its position in the matrices.
struct BackdropView {
    glm::dmat4 projection{1.0};
    glm::dmat3 rotation{1.0};  // world directions to eye space
    glm::dvec3 eye{0.0};
};
BackdropView BackdropViewOf(const Camera& camera);  // at camera.aspect

// Appends the triangles (three vertices each, on the plain page, opaque) of the visible faces
// of the unit cube placed by model; drawn with an identity projection, depth tested and
// written, they give the pixels and depths the lit cube would.
void AddBackdropFills(const BackdropView& view, const Mat4& model, const Color& color, bool lit,
                      std::vector<gl::BatchVertex>& out);

}  // namespace eng
