#pragma once
// The fighters' clips and controllers, authored in code. The state, trigger and parameter
// names are the contract with the game's code:
//   player: floats "InputMagnitude"; triggers "AirKick", "AirKick2", "AirPunch", "AirKick3",
//           "Special1", "GroundPunch", "Dodge", "Hit", "KO", "Death" and the expression idles
//           "normal", "happy", "angry", "dead". The attacks call "SetTrailParent" (limb 0 right
//           hand, 1 left hand, 2 right foot, 3 left foot) as the strike starts, "HitEvent"
//           at the impact and "TrailIdle" as it ends.
//   enemy:  floats "InputMagnitude" (1 charge, −0.4 retreat) and "StrafeDirection", bool
//           "Strafe", triggers "AirPunch" (the strike, "HitEvent" at the impact), "Hit" (the
//           stun recoil) and "Death".
#include "engine/anim/AnimatorController.h"

namespace game::brawler {

/// Built once, kept for the process's life (animators point at them).
const engine::AnimatorController& PlayerController();
/// The enemy that punches or thrusts (fists, heavy, spear, staff).
const engine::AnimatorController& EnemyController();
/// The same enemy whose strike swings its weapon down from over the shoulder (club, axe,
/// hammer, sword).
const engine::AnimatorController& EnemySwingController();

}  // namespace game::brawler
