#pragma once
// Editor data of the game scene: the tunables that the scene sets on its components, read from
// assets/config/game.json. Adding a value = a member here + one entry in the table of
// GameConfig.cpp + the value in the shipped file.
#include "game/arena/EnemyKindData.h"

#include <glm/glm.hpp>

#include <array>
#include <string>
#include <vector>

namespace game {

/// The arena variants the scene builds (dojo, street, beach, lava pit).
inline constexpr int kArenaVariantCount = 4;

struct GameConfig {
    // LevelData
    std::string NPC_Spawn = "3,5,4,6";
    std::string NPC_Type = "12,13,23,123";
    // EnemyManager
    float EnemyWaitTime = 5.0f;
    int ArenaChangeRate = 1;
    /// The director's arena list as variant numbers: entry a is shown for the levels that
    /// ArenaChangeRate maps to a. A variant may come back later in the list.
    std::vector<int> ArenaOrder{0, 1, 2, 3};
    // EnemyKinds, in kEnemyKindNames order
    std::array<EnemyKindData, kEnemyKindCount> EnemyKinds{};
    // EnemyHealthUI
    glm::vec3 HealthBarOffset{0.0f, 2.4f, 0.0f};
    // CreateFloors
    float FloorDifference = 2.0f;
    int NoOfFloors = 20;

    // MovementInput
    float movementSpeed = 5.0f;
    // CombatScript
    float attackCooldown = 0.5f;
    // HitManager
    float HitsToFill = 10.0f;

    /// The shipped file.
    static std::string ShippedPath();

    /// Reads `path` into `out`. With `requireAll` every field must be present (the shipped
    /// file); otherwise absent fields keep the values already in `out` (an override file).
    /// On failure returns false with one line naming the file and the field in `error`.
    static bool Read(const std::string& path, bool requireAll, GameConfig& out, std::string& error);

    /// The shipped values, overlaid with `overridePath` when it is not empty.
    static bool Load(const std::string& overridePath, GameConfig& out, std::string& error);

    /// Every field in one line of JSON, in table order: equal texts mean equal editor data.
    std::string Canonical() const;

    /// The configuration the game scene is built from. Until SetCurrent is called it is the
    /// shipped file (or, when that cannot be read, the built-in values, with a logged error).
    static const GameConfig& Current();
    static void SetCurrent(const GameConfig& config);
};

/// The problems of the configuration's level roster, one line each (empty when sound).
std::vector<std::string> RosterProblems(const GameConfig& config);

}  // namespace game
