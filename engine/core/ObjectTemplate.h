// An object template: a recipe that builds one object (with children and components) into a
// scene. Scenes hold templates as values; cloning one runs the recipe again.
#pragma once
#include <functional>
#include <string>

namespace eng {

class Scene;
class SceneObject;

struct ObjectTemplate {
    std::string name;
    // Builds the object under parent (may be null) and returns its root.
    std::function<SceneObject*(Scene&, SceneObject* parent)> build;

    explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace eng
