#pragma once
// Physics layers of the game scene. The target detector casts against enemy bodies only.

namespace game::layers {

inline constexpr int kDefault = 0;
inline constexpr int kPlayer = 8;
/// Living enemies' movers (what the player's target detector may hit).
inline constexpr int kEnemy = 9;
/// Ragdoll parts of launched bodies.
inline constexpr int kRagdoll = 10;

}  // namespace game::layers
