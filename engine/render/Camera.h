#pragma once
// The main camera: its pose is its transform's, its lens a vertical field of view. The
// camera brain writes both when virtual cameras drive it. Maths only; the renderer reads
// viewMatrix/projectionMatrix.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    glm::vec4 backgroundColor{0.36f, 0.56f, 0.85f, 1.0f};

    /// The enabled camera on an active object tagged "MainCamera", else the first enabled
    /// camera; null when there is none.
    static Camera* main();

    glm::vec3 position() const;
    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    /// (0,0) bottom-left to (1,1) top-right of the screen; z is the distance in front of the
    /// camera along its forward axis (negative behind it).
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    /// Pixels, origin bottom-left; z as for the viewport point.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    /// The world point at viewport (x, y) and distance z in front of the camera.
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;

    /// The main camera publishes where the picture is seen from (View::current()).
    void LateUpdate() override;

    /// Left-handed view and projection (depth -1..1), as the GL backend expects.
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;

private:
    // What WorldToViewportPoint needs, kept while the pose and the lens stay: labels and bars
    // pinned to the world project many points a frame.
    struct Projection {
        uint64_t version = 0;  // the transform's world version; 0: not made yet
        float fieldOfView = 0.0f, aspect = 0.0f, nearClip = 0.0f, farClip = 0.0f;
        glm::mat4 viewProjection{1.0f};
        glm::vec3 position{0.0f};
        glm::vec3 forward{0.0f, 0.0f, 1.0f};
    };
    const Projection& projection() const;
    mutable Projection projection_;
};

}  // namespace engine
