#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine {
class Transform;
}
namespace engine::ui {
class Image;
}

namespace game {

/// The one floating health bar, moved onto the enemy being fought.
class EnemyHealthUI : public engine::Component {
public:
    static EnemyHealthUI* Instance;
    engine::ui::Image* HealthImage = nullptr;
    glm::vec3 PosOffset{0.0f};
    /// The enemy being fought, which the bar stays over; none before the first blow and
    /// once the last one landed emptied the bar.
    engine::Transform* Target = nullptr;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    /// Places the bar at `trans` + `PosOffset` and fills it to `Health` (a fraction).
    void SetHealth(engine::Transform* trans, float Health);
};

}  // namespace game
