#include "game/player/AttackTrailController.h"

#include "engine/core/Time.h"

namespace game {

void AttackTrailController::Start() {}
void AttackTrailController::SetTrailParent(int) {}
void AttackTrailController::TrailIdle() {}
void AttackTrailController::SlowMotion(float time) {
    engine::Time::timeScale = time;
}
engine::Transform* AttackTrailController::LimbFor(int type) const {
    switch (type) {
        case 0:
            return rightHand;
        case 1:
            return leftHand;
        case 2:
            return rightFoot;
        default:
            return leftFoot;
    }
}

}  // namespace game
