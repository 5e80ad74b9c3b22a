/*
 * Turns the engine's current state into one JSON text and writes it to a file. DumpState walks the
 * active scene's objects once and fills two collections on the way: texts take every label not
 * destroyed, hidden ones included, while objects take just the active ones, each extended by the
 * look and control helpers. Keys keep the order in which they are set, so moving a statement moves
 * its entry in the dump. WriteDump wraps that text in the file handling.
 */
#include "app/Dump.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/LogText.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Widgets.h"

namespace app {
namespace {

using nlohmann::ordered_json;

// Four decimals keep dumps readable and free of float noise such as 0.30000001.
double Round4(double v) {
    double r = std::round(v * 10000.0) / 10000.0;
    // A tiny negative such as -0.00001 rounds to -0.0, which would print with a minus sign; it
    // compares equal to 0, so plain 0.0 is returned instead.
    return r == 0 ? 0.0 : r;
}

ordered_json ColorJson(const eng::Color& c) {
    return ordered_json::array({Round4(c.r), Round4(c.g), Round4(c.b), Round4(c.a)});
}

ordered_json Vec3Json(const eng::Vec3& v) { return ordered_json::array({Round4(v.x), Round4(v.y), Round4(v.z)}); }

// Multiplies the alphas of the object's own panel and those above it: two panels at 0.5 give 0.25,
// one at 0 hides everything below it, and no panel gives 1.
float PanelAlpha(const eng::SceneObject& obj) {
    float a = 1;
    for (const eng::SceneObject* o = &obj; o; o = o->parent())
        if (auto* p = o->GetComponent<eng::FadePanel>()) a *= p->alpha;
    return a;
}

// The picture of an object: its own sprite or image, else that of a direct child (a board
// cube keeps its picture on a child object).
void AddLook(const eng::SceneObject& obj, ordered_json& j) {
    // True once a picture is written; a sprite renderer wins over an image on the same object.
    auto fromObject = [&](const eng::SceneObject& o) {
        if (auto* s = o.GetComponent<eng::SpriteRenderer>()) {
            j["sprite"] = s->sprite;
            j["color"] = ColorJson(s->color);
            return true;
        }
        if (auto* im = o.GetComponent<eng::Image>()) {
            j["sprite"] = im->sprite;
            j["color"] = ColorJson(im->color);
            return true;
        }
        return false;
    };
    if (fromObject(obj)) return;
    for (auto* child : obj.children())
        if (child->activeInHierarchy() && fromObject(*child)) return;
}

// What the object's own controls show: bars, fills and fades are how the screens move.
void AddControls(const eng::SceneObject& obj, ordered_json& j) {
    if (auto* s = obj.GetComponent<eng::Slider>()) {
        j["value"] = Round4(s->value());
        j["max"] = Round4(s->maxValue);
    }
    if (auto* im = obj.GetComponent<eng::Image>()) j["fill"] = Round4(im->fillAmount);
    if (auto* p = obj.GetComponent<eng::FadePanel>()) j["alpha"] = Round4(p->alpha);
}

ordered_json CameraJson(eng::Scene* scene) {
    eng::Camera* cam = scene ? eng::Camera::Main(*scene) : nullptr;
    // Becomes a JSON null, so the camera key is present even without a scene or camera.
    if (!cam) return nullptr;
    return {{"name", cam->gameObject().name},
            {"position", Vec3Json(cam->transform().position())},
            {"orthographic", cam->orthographic},
            {"orthographicSize", Round4(cam->orthographicSize)},
            {"fieldOfView", Round4(cam->fieldOfView)}};
}

}  // namespace

std::string DumpState(eng::Engine& engine) {
    ordered_json j;
    j["frame"] = engine.time().frameCount;
    j["time"] = Round4(engine.time().time);
    j["scene"] = engine.activeSceneName();
    ordered_json objects = ordered_json::array();
    ordered_json texts = ordered_json::object();
    if (eng::Scene* scene = engine.activeScene()) {
        for (auto& owned : scene->objects()) {
            const eng::SceneObject& o = *owned;
            if (o.destroyed()) continue;
            if (auto* t = o.GetComponent<eng::Text>()) {
                std::string key = o.name;
                // Labels may share a name, and a repeated key would overwrite the earlier text: a
                // second "Score" is stored as "Score #2", a third as "Score #3".
                for (int n = 2; texts.contains(key); ++n) key = o.name + " #" + std::to_string(n);
                texts[key] = {{"text", t->text},
                              {"shown", o.activeInHierarchy() && t->enabled && PanelAlpha(o) > 0.001f}};
            }
            // Comes after the text step, so that inactive labels are still listed, with shown
            // false.
            if (!o.activeInHierarchy()) continue;
            ordered_json e;
            e["name"] = o.name;
            e["tag"] = o.tag;
            e["parent"] = o.parent() ? o.parent()->name : "";
            e["position"] = Vec3Json(o.transform.position());
            AddLook(o, e);
            AddControls(o, e);
            objects.push_back(std::move(e));
        }
    }
    j["objects"] = std::move(objects);
    j["texts"] = std::move(texts);
    ordered_json prefs = ordered_json::object();
    if (engine.prefs)
        for (auto& [k, v] : engine.prefs->All()) prefs[k] = v;
    j["prefs"] = std::move(prefs);
    j["camera"] = CameraJson(engine.activeScene());
    return j.dump(1) + "\n";
}

bool WriteDump(eng::Engine& engine, const std::string& path, std::string& error) {
    // Cleared so that a code left by some earlier call is not reported as the reason here.
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The flush pushes buffered bytes out now, so a full disk shows in the stream state tested
    // next.
    if (out) out << DumpState(engine) << std::flush;
    if (!out) {
        const int why = errno;
        error = eng::LogPath(path) + ": cannot write the dump file" +
                (why ? std::string(" (") + std::strerror(why) + ")" : "");
        return false;
    }
    return true;
}

}  // namespace app
