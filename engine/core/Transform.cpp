/*
 * Computes world poses in a tree of transforms and converts between Euler angles in degrees,
 * quaternions and directions. Local setters store a value and mark the world matrices of the
 * subtree stale. MakeWorld rebuilds a matrix and gives it a new version, by which
 * worldToLocalMatrix knows that its inverse is out of date. World setters convert through the
 * parent and end in the local setters. Points go through the matrices, whereas rotation and scale
 * are combined by walking up the parents.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

glm::quat EulerToQuat(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first: z, then x, then y. Angles (0, 90, 0) turn forward (0, 0, 1)
    // into (1, 0, 0).
    return qy * qx * qz;
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
    const glm::quat q = glm::normalize(qIn);
    // Inverse of R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    const float sx = -m[2][1];
    float x, y, z;
    // Away from straight up or down, cos x is not near zero, so y and z can each be read from
    // their own pair of entries.
    if (std::abs(sx) < 0.9999f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        // Near x = ±90 degrees, y and z turn about the same axis and cannot be told apart. z is
        // set to 0 and y takes the whole turn: (90, 30, 10) comes back as (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float deg) {
        // Brings angles into 0 up to 360: -30 becomes 330. Rounding noise just below a full turn,
        // such as 359.9999, becomes 0.
        deg = std::fmod(deg, 360.0f);
        if (deg < 0)
            deg += 360.0f;
        if (deg >= 359.9995f)
            deg = 0.0f;
        return deg;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up) {
    if (glm::dot(direction, direction) < 1e-12f)
        return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = glm::normalize(direction);
    glm::vec3 u = up;
    // With `up` almost parallel to the direction, the cross product below would nearly vanish.
    // World Y stands in, or Z when the direction itself is close to Y.
    if (std::abs(glm::dot(glm::normalize(u), f)) > 0.9999f)
        u = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    const glm::vec3 r = glm::normalize(glm::cross(u, f));
    const glm::vec3 u2 = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    // Columns are where the x, y and z axes end up. u2 is worked out afresh, so `up` need not be
    // perpendicular to the direction.
    m[1] = u2;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Left to the owner, because ownership of the object has to move along with the transform
    // link.
    owner_.SetParentObject(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // Starts at this transform, so a transform counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor)
            return true;
    return false;
}

Transform* Transform::Find(const std::string& childName) const {
    // Direct children only; the first match wins.
    for (Transform* c : children_)
        if (c->gameObject().name == childName)
            return c;
    return nullptr;
}

namespace {
// Shared by all transforms, so a rebuild always gets a number no earlier matrix had.
uint64_t nextWorldVersion = 0;
}  // namespace

const glm::mat4& Transform::MakeWorld() const {
    // Scale acts first, then rotation, then translation: with scale 2, no rotation and position
    // (5, 0, 0), the point (1, 0, 0) lands at (7, 0, 0).
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) *
                        glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * m : m;
    worldVersion_ = ++nextWorldVersion;
    stale_ = false;
    return world_;
}

void Transform::Changed() {
    // Building a matrix asks the parent for its own first, so below a stale transform everything
    // is stale already and the walk can stop.
    if (stale_)
        return;
    stale_ = true;
    for (Transform* c : children_)
        c->Changed();
}

namespace {
// Bitwise: the same bits give the same matrix, and -0 or NaN count as changes.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

void Transform::SetLocalPosition(const glm::vec3& local) {
    // Writing the same value again leaves the matrices of the whole subtree valid.
    if (SameBits(localPosition_, local))
        return;
    localPosition_ = local;
    Changed();
}

void Transform::SetLocalRotation(const glm::quat& local) {
    if (SameBits(localRotation_, local))
        return;
    localRotation_ = local;
    Changed();
}

void Transform::SetLocalScale(const glm::vec3& local) {
    if (SameBits(localScale_, local))
        return;
    localScale_ = local;
    Changed();
}

const glm::mat4& Transform::worldToLocalMatrix() const {
    // Fetched before the versions are compared, since a rebuild raises worldVersion_.
    const glm::mat4& world = localToWorldMatrix();
    if (inverseVersion_ != worldVersion_) {
        inverse_ = glm::inverse(world);
        inverseVersion_ = worldVersion_;
    }
    return inverse_;
}

glm::vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

glm::quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const glm::quat& world) {
    // With the parent turned 90 degrees about y, a world turn of 120 gives a local turn of 30.
    SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world);
}

glm::vec3 Transform::eulerAngles() const {
    return QuatToEuler(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& d) {
    SetRotation(EulerToQuat(d));
}
glm::vec3 Transform::localEulerAngles() const {
    return QuatToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& d) {
    SetLocalRotation(EulerToQuat(d));
}

glm::vec3 Transform::lossyScale() const {
    // A plain product per axis that ignores rotations between levels, so it is inexact under a
    // rotated, unevenly scaled parent.
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const {
    // Rotation only: scale and position have no effect, so the length is kept.
    return rotation() * d;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 dir = target - position();
    // A target at this position gives no direction, so the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f)
        return;
    SetRotation(LookRotation(dir, worldUp));
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
    // Multiplying on the right turns about the object's own axes; normalizing keeps rounding
    // errors from building up over many calls.
    SetLocalRotation(glm::normalize(localRotation_ * EulerToQuat(eulerDegrees)));
}

}  // namespace engine
