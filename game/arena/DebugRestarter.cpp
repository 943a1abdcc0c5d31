/*
 * Reloads whichever scene is active by its build index, or does nothing when none is.
 */
#include "game/arena/DebugRestarter.h"

#include "engine/core/Engine.h"

namespace game {

void DebugRestarter::OnRestart() {
    auto& scenes = engine::Engine::Get().scenes();
    if (engine::Scene* active = scenes.ActiveScene())
        scenes.LoadSceneAsync(active->buildIndex);
}

}  // namespace game
