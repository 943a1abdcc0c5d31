#pragma once

namespace engine {
class Scene;
}

namespace game {

struct GameSceneRefs;

/// Names of the HUD's controls, which the bot presses by hit-testing their rectangles.
namespace hud {
inline constexpr const char* kStick = "Stick";
inline constexpr const char* kAttackButton = "AttackButton";
inline constexpr const char* kCounterButton = "CounterButton";
inline constexpr const char* kSpecialAttackButton = "SpecialAttackButton";
inline constexpr const char* kReviveButton = "ReviveButton";
inline constexpr const char* kDeclineButton = "NoThanksButton";
inline constexpr const char* kSaveMePanel = "SaveMePanel";
}  // namespace hud

/// HitManager and PlayerHealth with their HUD under `refs.canvas` (stick, attack, counter and
/// special-attack buttons, combo label, both meters, hearts, health indicator, revive offer),
/// wired to the player built before it.
void BuildHudContent(engine::Scene& scene, GameSceneRefs& refs);

}  // namespace game
