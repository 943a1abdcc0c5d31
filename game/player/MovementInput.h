#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine {
class Animator;
class Camera;
class CharacterMover;
class Transform;
}  // namespace engine

namespace game {

/// Walks and turns the player from the on-screen stick, relative to the camera's view.
class MovementInput : public engine::Component {
public:
    engine::Animator* anim = nullptr;
    engine::Camera* cam = nullptr;
    engine::CharacterMover* controller = nullptr;
    glm::vec3 desiredMoveDirection{0.0f};
    glm::vec3 moveVector{0.0f};
    glm::vec2 moveAxis{0.0f};
    float verticalVel = 0.0f;
    float movementSpeed = 0.0f;
    float rotationSpeed = 0.1f;
    float fallSpeed = 0.2f;
    float acceleration = 1.0f;
    bool blockRotationPlayer = false;
    bool isGrounded = false;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    /// The stick control's value changed (x sideways, y forward; release gives zero).
    void OnMove(glm::vec2 value);
    void InputMagnitude();
    void PlayerMoveAndRotation();
    /// One turn step towards the direction `pos`.
    void LookAt(glm::vec3 pos);
    /// One turn step of `t` towards the camera's heading.
    void RotateToCamera(engine::Transform* t);

    /// The transform whose axes the stick is read against (the camera's, when there is one).
    engine::Transform* CameraTransform() const;
};

/// Camera forward and right axes flattened onto the ground, each normalised (zero stays zero).
void FlatCameraAxes(const engine::Transform* cam, glm::vec3& forward, glm::vec3& right);

}  // namespace game
