// Small building blocks every game's scene builder uses for its world: a sprite facing the
// camera, a sound source playing one of the registered clips, a scale animation from keys.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

namespace eng {
class Scene;
class SceneObject;
class SoundSource;
}  // namespace eng

namespace builders {

// Lays a sprite flat on the floor plane, facing a camera that looks straight down.
inline const eng::Quat kFaceCamera = eng::EulerDegrees(90.0f, 0.0f, 0.0f);

eng::SceneObject* WorldSprite(eng::Scene& s, const std::string& name, eng::SceneObject* parent, eng::Vec3 pos,
                              const char* sprite, eng::Color color, float size = 1.0f, int order = 0);

// A solid mesh whose object's scale is its size (every mesh fits the unit cube).
eng::SceneObject* Mesh(eng::Scene& s, const std::string& name, eng::SceneObject* parent, eng::Vec3 pos,
                       eng::Vec3 size, eng::MeshKind kind, eng::Color color);
// A sound source on its own child object; an unknown clip logs one warning and stays silent.
eng::SoundSource* Sound(eng::Scene& s, eng::SceneObject* parent, const std::string& name, const char* clip,
                        float volume = 1.0f, float pitch = 1.0f);

// A clip scaling uniformly through (time, scale) keys; its length is the last key's time.
eng::AnimClip ScaleClip(const std::string& name, std::vector<std::pair<float, float>> keys, eng::AnimTrack track);

}  // namespace builders
