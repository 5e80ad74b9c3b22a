/*
 * Turns the first touch's events into component callbacks by casting rays from the main camera
 * into the physics world. OnPointer feeds the events in order to Handle, which offers each to the
 * UI and then acts on the state the press left behind. The press fixes both the route, UI or
 * world, and the object that will get the release; a move changes only over_.
 */
#include "engine/input/PointerDispatch.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"

namespace eng {
namespace {

using Type = plat::InputEvent::Type;

// Null counts as not receiving, so a release can pass its target unchecked. An object marked
// destroyed still exists until the sweep but gets no more pointer callbacks.
bool Receives(const SceneObject* obj) { return obj && obj->activeInHierarchy() && !obj->destroyed(); }

template <class Call>
void Tell(SceneObject& obj, Call call) {
    // A callback may switch the object off or add components: re-check every time.
    for (std::size_t i = 0; i < obj.components().size(); ++i) {
        if (!Receives(&obj)) return;
        Component* c = obj.components()[i].get();
        if (c->enabled) call(*c);
    }
}

Vec2 ScreenSize(const Scene& scene) {
    const Input& in = scene.engine().input();
    return Vec2(static_cast<float>(in.screenWidth), static_cast<float>(in.screenHeight));
}

}  // namespace

SceneObject* PointerDispatch::HitUnder(Scene& scene, Camera* cam, Vec2 pixel) const {
    if (!cam) return nullptr;
    PhysicsWorld* world = scene.FindSystem<PhysicsWorld>();
    if (!world) return nullptr;
    const Ray ray = cam->ScreenPointToRay(pixel, ScreenSize(scene));
    // The ray's length is the distance between the clip planes: near 1 and far 100 give 99.
    auto hit = world->Raycast(ray, cam->farClip - cam->nearClip, layerMask);
    return hit ? hit->object : nullptr;
}

SceneObject* PointerDispatch::ObjectUnder(Scene& scene, Vec2 pixel) const {
    return HitUnder(scene, Camera::Main(scene), pixel);
}

std::optional<Vec2> PointerDispatch::ScreenPointOf(const SceneObject& obj) {
    Scene& scene = obj.scene();
    const Camera* cam = Camera::Main(scene);
    if (!cam) return std::nullopt;
    Vec3 world = obj.transform.position();
    // The collider's centre is in the object's own space; w = 1 lets the matrix's translation
    // apply to it.
    if (const auto* col = obj.GetComponent<Collider>())
        world = Vec3(obj.transform.WorldMatrix() * Vec4(col->center, 1.0f));
    const Vec2 size = ScreenSize(scene);
    const Vec3 p = cam->WorldToScreenPoint(world, size);
    // The edges count as on screen: at width 540, x = 540 passes and 541 gives empty.
    if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > size.x || p.y > size.y) return std::nullopt;
    return Vec2(p.x, p.y);
}

void PointerDispatch::OnObjectDestroyed(SceneObject& obj) {
    // A release after the removal then finds null and tells no one; held_ stays set until the
    // finger lifts.
    if (pressed_ == &obj) pressed_ = nullptr;
    if (over_ == &obj) over_ = nullptr;
}

void PointerDispatch::OnPointer(Scene& scene) {
    const Input& input = scene.engine().input();
    Camera* cam = Camera::Main(scene);
    // Touches are mapped through the screen as it is now, drawn or not (headless).
    if (cam && input.screenWidth > 0 && input.screenHeight > 0)
        cam->aspect = static_cast<float>(input.screenWidth) / static_cast<float>(input.screenHeight);
    const auto& events = input.events();
    if (events.empty()) return;
    for (const auto& e : events) {
        if (e.pointer != 0) continue;
        if (e.type != Type::PointerDown && e.type != Type::PointerMove && e.type != Type::PointerUp) continue;
        Handle(scene, cam, e);
        // A touch callback may have switched the camera off.
        if (cam && (!cam->enabled || !Receives(&cam->gameObject()))) cam = Camera::Main(scene);
    }
}

void PointerDispatch::Handle(Scene& scene, Camera* cam, const plat::InputEvent& e) {
    const Vec2 pixel(e.x, e.y);
    UiSystem* ui = scene.FindSystem<UiSystem>();
    // The UI always sees the touch, so its own press and release stay paired; a touch
    // that went down in the world stays in the world until it lifts.
    const bool uiTook = ui && ui->HandlePointer(scene, e);

    switch (e.type) {
        case Type::PointerDown: {
            held_ = true;
            pressed_ = over_ = nullptr;
            pressOnUi_ = uiTook;
            scene.engine().input().SetPointerBeganOnControl(uiTook);
            if (uiTook) return;
            SceneObject* hit = HitUnder(scene, cam, pixel);
            pressed_ = over_ = hit;
            if (hit) Tell(*hit, [](Component& c) { c.OnPointerDown(); });
            return;
        }
        case Type::PointerMove: {
            // The press decides here, not uiTook: a world drag passing over a control carries on,
            // and one begun on a control enters no object.
            if (!held_ || pressOnUi_) return;
            SceneObject* hit = HitUnder(scene, cam, pixel);
            // The press seeds over_, so the pressed object is entered only after the touch has
            // left it and come back.
            if (hit == over_) return;
            over_ = hit;
            if (hit) Tell(*hit, [](Component& c) { c.OnPointerEnter(); });
            return;
        }
        case Type::PointerUp: {
            // Copied out because the state is cleared before the callbacks run, so they already
            // see held() as false.
            SceneObject* target = pressed_;
            held_ = pressOnUi_ = false;
            pressed_ = over_ = nullptr;
            if (Receives(target)) Tell(*target, [](Component& c) { c.OnPointerUp(); });
            return;
        }
        default: return;
    }
}

}  // namespace eng
