#pragma once
// The level roster: two comma-separated strings, one entry per level.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

/// One level's enemy counts per kind, and the total as written in the spawn string.
struct EnemyData {
    int32_t PunchEnemies = 0;
    int32_t ClubEnemies = 0;
    int32_t HeaveyEnemies = 0;
    int32_t Axe = 0;
    int32_t Hammer = 0;
    int32_t Spear = 0;
    int32_t Staff = 0;
    int32_t Sword = 0;
    int32_t Total = 0;

    /// Sum of the eight kind counts that are above 0: the enemies a level really spawns.
    int32_t SpawnCount() const;
    bool operator==(const EnemyData&) const = default;
};

/// Data asset holding the campaign's roster.
class LevelData {
public:
    /// The most enemies a level may hold (the 128-enemy bench roster fits twice over).
    static constexpr int32_t kMaxTotal = 256;

    std::string NPC_Spawn = "3,5,4,6";
    std::string NPC_Type = "12,13,23,123";
    std::vector<EnemyData> enemyData;
    std::vector<char> separators{','};

    /// Record of `Level` (1-based); levels past the end get the last record. Rebuilds
    /// `enemyData` from both strings on every call. An entry that cannot be parsed yields a
    /// record with every count 0 (see Problems()).
    EnemyData getLevelData(int Level);

    /// One line per authoring problem ("roster: level 2: ..."), empty when the roster is sound:
    /// a spawn entry that is not an integer or is below 1, a missing type entry, or counts that
    /// do not add up to the entry's total.
    std::vector<std::string> Problems() const;

    /// "level 3: spawn entry 2147483647 is above 256" for the first level whose total is
    /// beyond kMaxTotal: a roster the game cannot play, refused when the editor data is read.
    std::optional<std::string> TotalAboveLimit() const;
};

}  // namespace game
