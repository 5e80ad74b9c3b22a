// A scene: every object of one game screen, its routines and delayed calls, and its
// subsystems. A scene load replaces the whole scene; nothing survives but what the engine
// owns (preferences, services).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/SceneSystem.h"

namespace eng {

class Engine;
struct ObjectTemplate;
// Held by pointer: only the engine and the components' routine calls reach it.
class Scheduler;

class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }
    Scheduler& scheduler() { return *scheduler_; }

    SceneObject* CreateObject(std::string objectName, SceneObject* parent = nullptr);
    // Runs the template's recipe; the new object's components get OnEnable when it returns.
    SceneObject* Instantiate(const ObjectTemplate& tmpl, SceneObject* parent = nullptr);

    // The first object of that name that is active in the hierarchy.
    SceneObject* Find(std::string_view objectName) const;
    // The first object of that name, active or not.
    SceneObject* FindAny(std::string_view objectName) const;
    // Every object in creation order (including inactive ones; not yet swept ones too).
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

    // Every component that is a T, in object creation order, active or not and including
    // objects marked for destruction: the systems that look for one kind each frame read this
    // instead of walking every object. Kept until objects or components are added or swept.
    template <class T>
    const std::vector<Component*>& ComponentsOf() {
        const std::type_info* key = &typeid(T);
        for (auto& t : typeIndices_)
            if (t->type == key) {
                if (t->version != structureVersion_) Collect<T>(*t);
                return t->components;
            }
        // Held by pointer: a list handed out stays put when another kind is added.
        typeIndices_.push_back(std::make_unique<TypeIndex>(TypeIndex{key, 0, {}}));
        Collect<T>(*typeIndices_.back());
        return typeIndices_.back()->components;
    }
    // Changes whenever an object or a component is added, or destroyed objects are swept.
    std::uint64_t structureVersion() const { return structureVersion_; }
    void StructureChanged() { ++structureVersion_; }

    // The subsystem of type T, made on first use.
    template <class T>
    T& System() {
        auto key = std::type_index(typeid(T));
        auto it = systemIndex_.find(key);
        if (it != systemIndex_.end()) return static_cast<T&>(*it->second);
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        AddSystem(key, std::move(owned));
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }
    const std::vector<std::unique_ptr<SceneSystem>>& systems() const { return systems_; }

    // While building (scene builders, template recipes) switching objects on and off fires
    // no callbacks; they come once the building is done.
    bool building() const { return building_ > 0; }
    void BeginBuild() { ++building_; }
    void EndBuild();

    // Frame steps, called by the engine in order.
    void StartAndUpdate();
    void RunRoutines(double now, int frame);
    void RunEndOfFrame(double now, int frame);
    void SweepDestroyed();
    // Whether a frame without input would change nothing here: every shown component started
    // and resting, no system moving, nothing waiting to be swept. Routines and delayed calls
    // are the scheduler's to answer (NextDueTime).
    bool Still() const;

    void NotifyActiveChanged(SceneObject& obj);
    void ForgetComponent(Component& c);

private:
    friend class SceneObject;
    struct TypeIndex {
        const std::type_info* type;
        std::uint64_t version;
        std::vector<Component*> components;
    };
    template <class T>
    void Collect(TypeIndex& t) {
        t.components.clear();
        for (const auto& o : objects_)
            for (const auto& c : o->components())
                if (ComponentAs<T>(c.get())) t.components.push_back(c.get());
        t.version = structureVersion_;
    }

    void AddSystem(std::type_index key, std::unique_ptr<SceneSystem> system);
    void FireEnable(SceneObject& obj);

    Engine* engine_;
    std::string name_;
    std::unique_ptr<Scheduler> scheduler_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    std::unordered_map<std::type_index, SceneSystem*> systemIndex_;
    std::uint64_t nextId_ = 1;
    int building_ = 0;
    bool anyDestroyed_ = false;
    std::vector<Component*> updateList_;  // scratch, reused each frame
    std::vector<std::unique_ptr<TypeIndex>> typeIndices_;
    std::uint64_t structureVersion_ = 1;
};

}  // namespace eng
