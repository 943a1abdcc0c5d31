/*
 * Keeps a round fight area closed in three ways. Awake publishes the instance and builds a ring of
 * box colliders, Limit lets other code shorten a move before it is made, and LateUpdate corrects
 * fighters after the frame's moves. The correction and Limit both rest on Clamp, so they share one
 * centre, radius, margin and floor height.
 */
#include "game/arena/ArenaBounds.h"

#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/player/CombatScript.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace game {

ArenaBounds* ArenaBounds::Instance = nullptr;

void ArenaBounds::Awake() {
    Instance = this;
    BuildWall();
}

void ArenaBounds::OnDestroy() {
    // A newer ring may already have taken the pointer, and it must keep it.
    if (Instance == this)
        Instance = nullptr;
}

void ArenaBounds::BuildWall() {
    // Boxes standing on the floor around the ring, each a little longer than its share of
    // the circle so that no gap opens between neighbours.
    const float step = glm::two_pi<float>() / static_cast<float>(kWallPieces);
    // Measured at the outer face, where neighbours would otherwise just touch: with radius 8,
    // thickness 1 and 32 pieces, 2 * 9 * tan(5.625°) is about 1.77, and the extra 0.1 makes them
    // overlap.
    const float length = 2.0f * (radius + kWallThickness) * std::tan(step * 0.5f) + 0.1f;
    for (int i = 0; i < kWallPieces; ++i) {
        const float a = step * static_cast<float>(i);
        engine::SceneObject& piece = gameObject().CreateChild("Wall");
        const float r = radius + kWallThickness * 0.5f;
        piece.transform().SetLocalPosition(
            centre + glm::vec3{r * std::cos(a), floorY + kWallHeight * 0.5f, r * std::sin(a)});
        // Local x runs along the wall, local z points at the centre.
        piece.transform().SetLocalRotation(
            engine::LookRotation(glm::vec3{-std::cos(a), 0.0f, -std::sin(a)}));
        piece.AddComponent<engine::BoxCollider>()->size = {length, kWallHeight, kWallThickness};
    }
}

glm::vec3 ArenaBounds::Clamp(const glm::vec3& p) const {
    glm::vec3 flat{p.x - centre.x, 0.0f, p.z - centre.z};
    const float reach = radius - margin;
    const float d = glm::length(flat);
    // With radius 8 and margin 0.5, a point 10 from the centre is scaled by 0.75 to 7.5. A point
    // at the centre skips the division.
    if (d > reach)
        flat *= reach / d;
    return {centre.x + flat.x, floorY, centre.z + flat.z};
}

bool ArenaBounds::Contains(const glm::vec3& p, float slack) const {
    const glm::vec2 flat{p.x - centre.x, p.z - centre.z};
    return glm::length(flat) <= radius + slack && p.y >= floorY - slack;
}

glm::vec3 ArenaBounds::Limit(const glm::vec3& to) {
    return Instance ? Instance->Clamp(to) : to;
}

void ArenaBounds::KeepInside(engine::Transform& fighter) const {
    const glm::vec3 p = fighter.position();
    const glm::vec2 flat{p.x - centre.x, p.z - centre.z};
    // The 0.01 tolerance keeps rounding from moving a fighter that Clamp has just placed on the
    // limit.
    const bool outside = glm::length(flat) > radius - margin + 0.01f;
    const bool under = p.y < floorY - 0.01f;
    if (!outside && !under)
        return;
    glm::vec3 back = Clamp(p);
    if (!under)
        back.y = p.y;  // above the floor it falls back by itself
    fighter.SetPosition(back);
}

void ArenaBounds::LateUpdate() {
    if (CombatScript* player = CombatScript::Instance)
        KeepInside(player->transform());
    // Dead enemies are skipped, so their bodies are not pulled back.
    if (EnemyManager* director = EnemyManager::Instance)
        for (const EnemyStruct& slot : director->allEnemies)
            if (slot.enemyScript && slot.enemyScript->IsAlive())
                KeepInside(slot.enemyScript->transform());
}

}  // namespace game
