#include "engine/core/Math.h"

namespace eng {

Quat EulerDegrees(float x, float y, float z) {
    // Applied z, then x, then y, so a camera pitched down keeps its heading.
    Quat qx = glm::angleAxis(glm::radians(x), Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(glm::radians(y), Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(glm::radians(z), Vec3(0, 0, 1));
    return qy * qx * qz;
}

}  // namespace eng
