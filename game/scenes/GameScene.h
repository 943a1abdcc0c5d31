#pragma once

namespace engine {
class Scene;
}

namespace game {

/// Builds the game scene: menus, arenas, director, player, HUD, cameras.
void BuildGameScene(engine::Scene& scene);

}  // namespace game
