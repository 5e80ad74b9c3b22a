/*
 * Creates ready-made scene objects and animation clips for scene builders. Mesh, WorldSprite and
 * Sound follow one pattern: an object is created under the given parent, one component is added
 * and filled in, and the object or the component is returned for further changes. ScaleClip
 * touches no scene and returns its clip by value.
 */
#include "game/common/Builders.h"

#include "engine/audio/SoundSource.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

namespace builders {

eng::SceneObject* Mesh(eng::Scene& s, const std::string& name, eng::SceneObject* parent, eng::Vec3 pos,
                       eng::Vec3 size, eng::MeshKind kind, eng::Color color) {
    eng::SceneObject* o = s.CreateObject(name, parent);
    o->transform.localPosition = pos;
    o->transform.localScale = size;
    auto* m = o->AddComponent<eng::MeshRenderer>();
    m->mesh = kind;
    m->color = color;
    return o;
}

eng::SceneObject* WorldSprite(eng::Scene& s, const std::string& name, eng::SceneObject* parent, eng::Vec3 pos,
                              const char* sprite, eng::Color color, float size, int order) {
    eng::SceneObject* o = s.CreateObject(name, parent);
    o->transform.localPosition = pos;
    // The turn is local, so a parent tilted off the floor plane tilts the sprite with it.
    o->transform.localRotation = kFaceCamera;
    o->transform.localScale = eng::Vec3(size);
    auto* sr = o->AddComponent<eng::SpriteRenderer>();
    sr->sprite = sprite;
    sr->color = color;
    sr->sortingOrder = order;
    return o;
}

eng::SoundSource* Sound(eng::Scene& s, eng::SceneObject* parent, const std::string& name, const char* clip,
                        float volume, float pitch) {
    eng::SceneObject* o = s.CreateObject(name, parent);
    auto* src = o->AddComponent<eng::SoundSource>();
    // Made when first played, so building a scene never waits for its sounds.
    src->clips = &s.engine().content();
    src->clipName = clip;
    // An unknown name brings no more than the warning: the source is still filled in and returned.
    if (!src->clips->HasClip(clip)) eng::Log::Warning("Sound '" + name + "' has no clip '" + clip + "'; it stays silent");
    src->mixer = s.engine().mixer;
    src->volume = volume;
    src->pitch = pitch;
    return src;
}

// Keys have to come in time order, as the length is read from the last one: (0, 1), (0.2, 1.3),
// (0.4, 1) gives 0.4. No keys gives length 0.
eng::AnimClip ScaleClip(const std::string& name, std::vector<std::pair<float, float>> keys, eng::AnimTrack track) {
    eng::AnimClip clip;
    clip.name = name;
    eng::AnimCurve curve;
    curve.track = track;
    for (auto [t, v] : keys) curve.keys.push_back({t, eng::Vec3(v, v, v)});
    clip.length = keys.empty() ? 0 : keys.back().first;
    clip.curves.push_back(std::move(curve));
    return clip;
}

}  // namespace builders
