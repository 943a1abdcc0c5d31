#include "game/player/MovementInput.h"

namespace game {

void MovementInput::Start() {}
void MovementInput::Update() {}
void MovementInput::OnDisable() {}
void MovementInput::OnMove(glm::vec2 value) {
    moveAxis = value;
}
void MovementInput::InputMagnitude() {}
void MovementInput::PlayerMoveAndRotation() {}
void MovementInput::LookAt(glm::vec3) {}
void MovementInput::RotateToCamera(engine::Transform*) {}
engine::Transform* MovementInput::CameraTransform() const {
    return nullptr;
}
void FlatCameraAxes(const engine::Transform*, glm::vec3& forward, glm::vec3& right) {
    forward = glm::vec3{0.0f, 0.0f, 1.0f};
    right = glm::vec3{1.0f, 0.0f, 0.0f};
}

}  // namespace game
