/*
 * Derives world values by walking up the parent chain on each call. Nothing is cached, so a change
 * to a parent shows in its descendants at the next read. The setters convert a world value into
 * the parent's space and store just the local field.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"

namespace eng {

Mat4 Transform::LocalMatrix() const {
    // Applied to a point, this scales first, then rotates, then translates.
    Mat4 m = glm::translate(Mat4(1.0f), localPosition);
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

Mat4 Transform::WorldMatrix() const {
    const SceneObject* p = owner_->parent();
    return p ? p->transform.WorldMatrix() * LocalMatrix() : LocalMatrix();
}

Vec3 Transform::position() const {
    const SceneObject* p = owner_->parent();
    if (!p) return localPosition;
    return Vec3(p->transform.WorldMatrix() * Vec4(localPosition, 1.0f));
}

void Transform::SetPosition(const Vec3& world) {
    const SceneObject* p = owner_->parent();
    // The inverse exists only while no scale axis up the chain is zero.
    localPosition = p ? Vec3(glm::inverse(p->transform.WorldMatrix()) * Vec4(world, 1.0f)) : world;
}

Quat Transform::rotation() const {
    const SceneObject* p = owner_->parent();
    return p ? p->transform.rotation() * localRotation : localRotation;
}

void Transform::SetRotation(const Quat& world) {
    const SceneObject* p = owner_->parent();
    localRotation = p ? glm::inverse(p->transform.rotation()) * world : world;
}

Vec3 Transform::lossyScale() const {
    const SceneObject* p = owner_->parent();
    return p ? p->transform.lossyScale() * localScale : localScale;
}

}  // namespace eng
