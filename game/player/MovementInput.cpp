#include "game/player/MovementInput.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterMover.h"
#include "engine/render/Camera.h"
#include "game/player/CombatScript.h"
#include "game/player/detail/PlayerEngine.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace game {

namespace {
constexpr float kMoveThreshold = 0.1f;
constexpr float kInputDampSeconds = 0.1f;

// A camera looking straight down leaves a flattened axis of rounding noise (1e-8), which
// normalising would blow up into a full-length axis: such an axis counts as zero.
constexpr float kZeroAxis = 1e-5f;

glm::vec3 NormalizedOrZero(glm::vec3 v) {
    const float len = glm::length(v);
    return len > kZeroAxis ? v / len : glm::vec3{0.0f};
}
}  // namespace

void FlatCameraAxes(const engine::Transform* cam, glm::vec3& forward, glm::vec3& right) {
    glm::vec3 f = cam ? cam->forward() : glm::vec3{0.0f, 0.0f, 1.0f};
    glm::vec3 r = cam ? cam->right() : glm::vec3{1.0f, 0.0f, 0.0f};
    f.y = 0.0f;
    r.y = 0.0f;
    forward = NormalizedOrZero(f);
    right = NormalizedOrZero(r);
}

void MovementInput::Start() {
    anim = detail::FindAnimator(gameObject());
    controller = GetComponent<engine::CharacterMover>();
    cam = engine::Camera::main();
}

engine::Transform* MovementInput::CameraTransform() const {
    return cam ? &cam->transform() : nullptr;
}

void MovementInput::Update() {
    // A player without a mover (a bare test fixture) stands still.
    if (!controller)
        return;
    InputMagnitude();
    isGrounded = controller->isGrounded();
    // Per frame, as the character has always fallen; landing ends the fall, or the speed
    // kept from one drop would push the character down ever harder for the whole level.
    if (isGrounded)
        verticalVel = 0.0f;
    else
        verticalVel -= 1.0f;
    moveVector = glm::vec3{0.0f, verticalVel * fallSpeed * engine::Time::deltaTime, 0.0f};
    controller->Move(moveVector);
}

void MovementInput::OnDisable() {
    detail::SetFloat(anim, "InputMagnitude", 0.0f);
}

void MovementInput::OnMove(glm::vec2 value) {
    // Under the pause panel or the revive offer the stick takes no input.
    moveAxis = CombatScript::ControlsBlocked() ? glm::vec2{0.0f} : value;
}

void MovementInput::InputMagnitude() {
    const float m = moveAxis.x * moveAxis.x + moveAxis.y * moveAxis.y;
    detail::SetFloatDamped(anim, "InputMagnitude", m * acceleration, kInputDampSeconds,
                           engine::Time::deltaTime);
    if (m > kMoveThreshold)
        PlayerMoveAndRotation();
}

void MovementInput::PlayerMoveAndRotation() {
    glm::vec3 forward;
    glm::vec3 right;
    FlatCameraAxes(CameraTransform(), forward, right);
    desiredMoveDirection = forward * moveAxis.y + right * moveAxis.x;
    engine::Transform& self = transform();
    const float speed = engine::Time::deltaTime * (movementSpeed * acceleration);
    if (!blockRotationPlayer) {
        if (glm::length(desiredMoveDirection) > 0.0f)
            self.SetRotation(glm::slerp(self.rotation(), engine::LookRotation(desiredMoveDirection),
                                        rotationSpeed * acceleration));
        controller->Move(desiredMoveDirection * speed);
    } else {
        controller->Move((self.forward() * moveAxis.y + self.right() * moveAxis.x) * speed);
    }
}

void MovementInput::LookAt(glm::vec3 pos) {
    if (glm::length(pos) <= 0.0f)
        return;
    engine::Transform& self = transform();
    self.SetRotation(glm::slerp(self.rotation(), engine::LookRotation(pos), rotationSpeed));
}

void MovementInput::RotateToCamera(engine::Transform* t) {
    engine::Transform* camera = CameraTransform();
    desiredMoveDirection = camera ? camera->forward() : glm::vec3{0.0f, 0.0f, 1.0f};
    const glm::vec3 look = engine::QuatToEuler(engine::LookRotation(desiredMoveDirection));
    const glm::vec3 current = transform().eulerAngles();
    const glm::quat target = engine::EulerToQuat({current.x, look.y, current.z});
    t->SetRotation(glm::slerp(transform().rotation(), target, rotationSpeed));
}

}  // namespace game
