#pragma once

namespace engine {
class Scene;
}

namespace game {

/// Builds the loading screen (build index 0): a random picture, the game's name, the bar
/// with its percentage and a changing hint; at start it loads the game scene.
void BuildLoadingScene(engine::Scene& scene);

}  // namespace game
