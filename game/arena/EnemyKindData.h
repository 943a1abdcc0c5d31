#pragma once
// Editor data of one enemy kind: what makes a spear fight unlike a fist.
#include <array>

namespace game {

class EnemyScript;

/// The eight kinds, in the director's (and the roster's digit) order.
inline constexpr int kEnemyKindCount = 8;
/// The kinds' names in the editor data.
inline constexpr std::array<const char*, kEnemyKindCount> kEnemyKindNames = {
    "Punch", "Club", "Heavy", "Axe", "Hammer", "Spear", "Staff", "Sword"};

/// How one kind of enemy fights, editor data per kind. The factors scale the base health
/// and damage before the level scaling multiplies them; the rest replace the base values.
struct EnemyKindData {
    float healthFactor = 1.0f;
    float damageFactor = 1.0f;
    /// Seconds the enemy holds still with its counter cue before it charges.
    float windUpTime = 0.2f;
    /// Closer than this the charge stops and the strike lands.
    float strikeReach = 2.0f;
    /// Units per second of the charge.
    float chargeSpeed = 5.0f;

    /// Sets the kind's values on a template's enemy (before its level scaling).
    void ApplyTo(EnemyScript& enemy) const;
    bool operator==(const EnemyKindData&) const = default;
};

}  // namespace game
