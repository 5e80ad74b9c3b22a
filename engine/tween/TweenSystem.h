// Runs the scene's tweens (see Tween.h) once a frame, in step 6 before the animations and the
// drawing. Completion callbacks run here, on the main thread, and may start new tweens,
// which first advance in the next frame.
//
// A tween belongs to a live, shown object: destroying the object drops its tweens silently;
// switching it off (itself or through a parent) ends them at once at their end values
// without calling back, so a pooled copy is handed out clean and a faded picture is never
// left half-way. Cancel leaves the object where the tween had brought it.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"
#include "engine/tween/Tween.h"

namespace eng {

class TweenSystem : public SceneSystem {
public:
    int Priority() const override { return 0; }
    void OnAdvance(Scene& scene, float dt) override;
    void OnObjectDestroyed(SceneObject& obj) override;
    void OnObjectActiveChanged(SceneObject& obj) override;
    bool Moving(const Scene&) const override { return RunningCount() > 0; }

    int AddMove(SceneObject& obj, Vec3 target, float seconds, Ease ease, std::function<void()> onComplete);
    int AddColor(Image& image, eng::Color target, float seconds, std::function<void()> onComplete);
    void Cancel(int id);
    void CancelAll(const SceneObject& obj);
    // Tweens still running (not finished, cancelled or dropped).
    int RunningCount() const;
    bool IsRunning(int id) const;

private:
    enum class Kind { Move, Color };
    struct Entry {
        int id = 0;
        Kind kind = Kind::Move;
        SceneObject* object = nullptr;  // the moved object, or the image's object
        Image* image = nullptr;
        Vec3 fromPos{0.0f}, toPos{0.0f};
        eng::Color fromColor, toColor;
        float seconds = 0, elapsed = 0;
        Ease ease = Ease::Linear;
        std::function<void()> onComplete;
        bool dead = false;
    };
    void Apply(Entry& e, float t);

    std::vector<Entry> entries_;
    int nextId_ = 1;
};

}  // namespace eng
