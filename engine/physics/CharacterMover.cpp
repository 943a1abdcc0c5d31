#include "engine/physics/CharacterMover.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

uint32_t CharacterMover::Move(const glm::vec3& delta) {
    return PhysicsWorld::Get().MoveMover(*this, delta);
}

}  // namespace engine
