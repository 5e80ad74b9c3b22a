/*
 * Polls through references, so each check sees the current camera and laid-out aspect; both must
 * outlive the routine, which ends after one relayout.
 */
#include "game/common/LayoutWatch.h"

#include "engine/render/Camera.h"

namespace layoutwatch {

eng::Routine Watch(eng::Camera* const& cam, const float& laidOut, std::function<void()> relayout, bool checkFirst) {
    if (!checkFirst) co_await eng::Wait(1);
    for (;;) {
        if (cam && cam->aspect != laidOut) {
            relayout();
            co_return;
        }
        co_await eng::Wait(1);
    }
}

}  // namespace layoutwatch
