#pragma once
#include "engine/core/Component.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine

namespace game {

/// Moves the strike trail onto whichever limb the attack animation strikes with.
class AttackTrailController : public engine::Component {
public:
    AttackTrailController();
    engine::Transform* trail = nullptr;
    engine::Transform* PunchPos = nullptr;
    engine::ParticleSystem* TrailParticle = nullptr;
    engine::Transform* rightHand = nullptr;
    engine::Transform* leftHand = nullptr;
    engine::Transform* rightFoot = nullptr;
    engine::Transform* leftFoot = nullptr;

    void Start() override;

    /// 0 right hand, 1 left hand, 2 right foot, anything else the left foot.
    void SetTrailParent(int type);
    void TrailIdle();
    void SlowMotion(float time);

    engine::Transform* LimbFor(int type) const;
};

}  // namespace game
