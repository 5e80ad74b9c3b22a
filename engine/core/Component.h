// The base of every behaviour attached to a scene object. Components are plain classes with
// public fields that a scene builder sets; the engine calls the hooks below (see Engine.h for
// the order within a frame).
#pragma once
#include <functional>
#include <string_view>
#include <type_traits>
#include <typeinfo>


namespace eng {

class SceneObject;
class Transform;
class Scene;
class Engine;
class Random;
class Prefs;
class Routine;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Once, before the first Update, in the first frame the object is active.
    virtual void Start() {}
    // Every frame while the object is active and the component enabled. This empty one tells
    // the frame it need not be called again; an override does not call it.
    virtual void Update() { plainUpdate_ = true; }
    // Each time the object becomes active or inactive in the hierarchy.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Touch on the object's collider: went down on it, slid onto it, and the release of a
    // touch that went down on it (wherever the finger is by then).
    virtual void OnPointerDown() {}
    virtual void OnPointerEnter() {}
    virtual void OnPointerUp() {}
    // Physics contacts, after the physics step.
    virtual void OnTriggerEnter(SceneObject& other) {}
    virtual void OnTriggerExit(SceneObject& other) {}
    virtual void OnCollisionEnter(SceneObject& other) {}
    // Whether a frame without input would leave this component as it is, so a still screen
    // may skip frames. An Update() that only mirrors other state or answers input rests; one
    // that counts time or plays something answers false while it does. Without an Update()
    // of its own a component always rests.
    virtual bool Resting() const { return plainUpdate_; }

    bool enabled = true;

    SceneObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    bool started() const { return started_; }

    // Frame time in seconds, and seconds since the engine started.
    float DeltaTime() const;
    double TimeNow() const;
    // The game's seeded random source, and a separate one for looks (shakes, particles).
    Random& random() const;
    Random& cosmeticRandom() const;
    Prefs& prefs() const;

    // Stepped routines, named by the method that starts them.
    void StartRoutine(std::string_view name, Routine routine);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;

    // Delayed calls, named by the method they call.
    void Invoke(std::string_view name, double delaySeconds, std::function<void()> fn);
    void InvokeRepeating(std::string_view name, double delaySeconds, double repeatSeconds,
                         std::function<void()> fn);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* owner_ = nullptr;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
    bool plainUpdate_ = false;   // Update() is the empty one: the frame need not call it
};

// The component as a T, or null: dynamic_cast's answer, remembered per dynamic type. Lookups
// run many times a frame, and with the standard library's type names a failed dynamic_cast
// compares strings at every level of the class tree.
template <class T>
T* ComponentAs(Component* c) {
    if (!c) return nullptr;
    if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(c);
    } else {
        struct Seen {
            const std::type_info* type;
            bool is;
        };
        static thread_local Seen seen[48];
        static thread_local int count = 0;
        const std::type_info* type = &typeid(*c);
        for (int i = 0; i < count; ++i)
            if (seen[i].type == type) return seen[i].is ? static_cast<T*>(c) : nullptr;
        T* t = dynamic_cast<T*>(c);
        if (count < 48) seen[count++] = Seen{type, t != nullptr};
        return t;
    }
}
template <class T>
const T* ComponentAs(const Component* c) {
    return ComponentAs<T>(const_cast<Component*>(c));
}

}  // namespace eng
