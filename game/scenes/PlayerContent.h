#pragma once

namespace engine {
class Scene;
}

namespace game {

struct GameSceneRefs;

/// The player at the ring's centre: locomotion, combat, its animator and the child target
/// detector with the `Target` marker; hit particles and sounds.
void BuildPlayerContent(engine::Scene& scene, GameSceneRefs& refs);

}  // namespace game
