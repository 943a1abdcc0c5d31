/*
 * Turns a transform and a lens into view and projection matrices and converts points between
 * world, viewport and pixels. The way to the screen uses the matrix cached by projection(); the
 * way back works from the field of view directly. LateUpdate copies the chosen camera's pose and
 * lens into the shared View. Size and aspect come from Screen, so they are the same for every
 * camera.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/View.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine {

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Engine::Get().FindObjectsOfType<Camera>()) {
        if (c->gameObject().CompareTag("MainCamera"))
            return c;
        if (!first)
            first = c;
    }
    return first;
}

glm::vec3 Camera::position() const {
    return transform().position();
}
glm::vec3 Camera::forward() const {
    return transform().forward();
}
glm::vec3 Camera::right() const {
    return transform().right();
}
glm::vec3 Camera::up() const {
    return transform().up();
}
int Camera::pixelWidth() const {
    return Screen::width();
}
int Camera::pixelHeight() const {
    return Screen::height();
}
float Camera::aspect() const {
    return Screen::aspect();
}

void Camera::LateUpdate() {
    // As main() chooses, without its search of the scene every frame: the tagged camera
    // wins, another writes only while no tagged one has this frame.
    View& v = View::current();
    // The order of updates does not matter: a tagged camera overwrites an untagged one that wrote
    // earlier this frame, and an untagged one arriving later returns here.
    const bool tagged = gameObject().CompareTag("MainCamera");
    if (!tagged && v.frame == Time::frameCount && v.fromMainCamera)
        return;
    v.fromMainCamera = tagged;
    v.position = position();
    v.forward = forward();
    v.right = right();
    v.up = up();
    // Half the view's height at distance 1: a field of view of 60 degrees gives tan(30°), about
    // 0.577.
    v.tanHalfHeight = std::tan(glm::radians(fieldOfView) * 0.5f);
    v.aspect = aspect();
    v.frame = Time::frameCount;
}

// Built from position and rotation only, so a scaled transform does not distort the picture.
glm::mat4 Camera::viewMatrix() const {
    // The camera looks along its own +z, which is also view-space +z in a left-handed view.
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

// Rebuilds only when the transform's version or a lens value differs from the stored one. A new
// lens setting that affects the matrix must join both the comparison and the stored values, or
// changing it would return a stale matrix. The reference points at the cache, which the next
// rebuild overwrites.
const Camera::Projection& Camera::projection() const {
    Projection& p = projection_;
    const uint64_t version = transform().worldVersion();
    const float a = aspect();
    if (p.version == version && p.fieldOfView == fieldOfView && p.aspect == a &&
        p.nearClip == nearClipPlane && p.farClip == farClipPlane)
        return p;
    p.version = version;
    p.fieldOfView = fieldOfView;
    p.aspect = a;
    p.nearClip = nearClipPlane;
    p.farClip = farClipPlane;
    p.viewProjection = projectionMatrix() * viewMatrix();
    p.position = position();
    p.forward = forward();
    return p;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const Projection& p = projection();
    const glm::vec4 clip = p.viewProjection * glm::vec4(world, 1.0f);
    const float depth = glm::dot(world - p.position, p.forward);
    // In the plane through the camera w is near zero and the division would blow up, so x and y
    // fall back to the centre. Behind the camera w is negative and x and y come out mirrored;
    // callers must check z.
    if (std::abs(clip.w) < 1e-6f)
        return {0.5f, 0.5f, depth};
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, depth};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

// At 60 degrees and z = 10 half the height is about 5.77, so viewport (0.5, 1) becomes (0, 5.77,
// 10) in camera space before rotation and position are applied.
glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const float halfH = std::tan(glm::radians(fieldOfView) * 0.5f) * viewport.z;
    const float halfW = halfH * aspect();
    const glm::vec3 local{(viewport.x * 2.0f - 1.0f) * halfW, (viewport.y * 2.0f - 1.0f) * halfH,
                          viewport.z};
    return position() + transform().rotation() * local;
}

}  // namespace engine
