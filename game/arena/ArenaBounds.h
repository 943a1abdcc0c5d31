#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace game {

/// The ring the fight stays in: a wall of plain colliders that the movers walk into, a
/// limit for the moves that do not go through a mover (lunges, dodges, knock-backs), and a
/// last check after every frame's moves that puts a living fighter found outside the ring
/// or under the floor back on the ground inside it.
class ArenaBounds : public engine::Component {
public:
    static ArenaBounds* Instance;
    /// Centre of the ring on the floor (the enemies' spawn ring is centred on it too).
    glm::vec3 centre{0.0f};
    /// Inner face of the wall.
    float radius = 8.0f;
    /// Top of the ground, where movers stand.
    float floorY = 0.0f;
    /// How far a fighter's centre keeps from the wall (its capsule's radius).
    float margin = 0.5f;

    static constexpr int kWallPieces = 32;
    static constexpr float kWallHeight = 4.0f;
    static constexpr float kWallThickness = 1.0f;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    /// `p` moved onto the floor and, when beyond the ring less the margin, straight back
    /// towards the centre onto it.
    glm::vec3 Clamp(const glm::vec3& p) const;
    bool Contains(const glm::vec3& p, float slack = 0.01f) const;

    /// Where a fighter may be sent: `to` limited by the ring when a ring exists.
    static glm::vec3 Limit(const glm::vec3& to);

private:
    void BuildWall();
    void KeepInside(engine::Transform& fighter) const;
};

}  // namespace game
