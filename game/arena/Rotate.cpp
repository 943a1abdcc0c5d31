/*
 * Reads the starting angles once, then advances only yaw, scaled by delta time.
 */
#include "game/arena/Rotate.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

void Rotate::Start() {
    angle = transform().eulerAngles();
}

void Rotate::Update() {
    angle.y += 100.0f * engine::Time::deltaTime;
    transform().SetEulerAngles(angle);
}

}  // namespace game
