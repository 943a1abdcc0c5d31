#include "game/scenes/GameScene.h"

#include "engine/core/Scene.h"

namespace game {

void BuildGameScene(engine::Scene& scene) {
    scene.CreateObject("Main");
}

}  // namespace game
