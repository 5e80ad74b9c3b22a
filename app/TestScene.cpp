/*
 * Builds a scene whose cube turns with the clock and whose label is rewritten on each update with
 * the frame number and the taps counted so far.
 */
#include "app/TestScene.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace app {
namespace {

class Spinner : public eng::Component {
public:
    // Not owned: the label must stay alive while this component updates. Null just means no text
    // is written.
    eng::Text* counter = nullptr;
    int taps = 0;

    void Update() override {
        // The angle comes from the clock rather than being added up, so uneven frames cause no
        // drift: 60 degrees a second, 90 at 1.5 s, a full turn in 6 s.
        transform().localRotation = eng::EulerDegrees(0, static_cast<float>(TimeNow()) * 60.0f, 0);
        if (counter) counter->text = "frame " + std::to_string(engine().time().frameCount) + "\ntaps " + std::to_string(taps);
    }
    void OnPointerDown() override { ++taps; }
};

}  // namespace

void BuildTestScene(eng::Scene& scene) {
    eng::SceneObject* cam = scene.CreateObject("Main Camera");
    cam->transform.localPosition = {0, 10, 0};
    cam->transform.localRotation = eng::EulerDegrees(90, 0, 0);
    auto* camera = cam->AddComponent<eng::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 4;

    eng::SceneObject* cube = scene.CreateObject("Cube");
    auto* mesh = cube->AddComponent<eng::MeshRenderer>();
    mesh->color = eng::Color::Rgb255(224, 227, 25);
    cube->AddComponent<eng::BoxCollider>();
    auto* spin = cube->AddComponent<Spinner>();

    eng::SceneObject* canvasObj = scene.CreateObject("Canvas");
    canvasObj->AddComponent<eng::Canvas>();
    canvasObj->AddComponent<eng::RectTransform>();
    eng::SceneObject* label = scene.CreateObject("frameTxt", canvasObj);
    auto* rt = label->AddComponent<eng::RectTransform>();
    // Anchored to both top corners, so the zero width in sizeDelta means the parent's full width.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 140};
    rt->anchoredPosition = {0, -40};
    auto* text = label->AddComponent<eng::Text>();
    text->fontSize = 40;
    // Linked last, since the label is created after the cube.
    spin->counter = text;
}

}  // namespace app
