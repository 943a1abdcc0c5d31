#pragma once
#include "game/scenes/Scenes.h"

namespace engine {
class Scene;
}

namespace game {

/// Builds the game scene: menus, arenas, director, player, HUD, cameras.
void BuildGameScene(engine::Scene& scene, const SceneOptions& options = {});

}  // namespace game
