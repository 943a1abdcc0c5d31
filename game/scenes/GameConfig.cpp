#include "game/scenes/GameConfig.h"

#include "engine/core/Log.h"
#include "game/arena/LevelData.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <variant>

namespace game {
namespace {

using Member = std::variant<float GameConfig::*, int GameConfig::*, bool GameConfig::*,
                            std::string GameConfig::*, glm::vec3 GameConfig::*>;

struct Field {
    const char* group;
    const char* name;
    Member member;
    /// Whole numbers only: the smallest value the scene can work with.
    int64_t minimum = INT32_MIN;
};

// Grouped by the component that receives the value.
const Field kFields[] = {
    {"LevelData", "NPC_Spawn", &GameConfig::NPC_Spawn},
    {"LevelData", "NPC_Type", &GameConfig::NPC_Type},
    {"EnemyManager", "EnemyWaitTime", &GameConfig::EnemyWaitTime},
    // Levels per arena: the director divides by it.
    {"EnemyManager", "ArenaChangeRate", &GameConfig::ArenaChangeRate, 1},
    {"EnemyHealthUI", "PosOffset", &GameConfig::HealthBarOffset},
    {"CreateFloors", "Difference", &GameConfig::FloorDifference},
    {"CreateFloors", "NoOfFloors", &GameConfig::NoOfFloors, 1},
    {"MovementInput", "movementSpeed", &GameConfig::movementSpeed},
    {"CombatScript", "attackCooldown", &GameConfig::attackCooldown},
    {"HitManager", "HitsToFill", &GameConfig::HitsToFill},
};

/// Stores `v` into the member; returns what was expected when the kind is wrong.
std::optional<std::string> Assign(const nlohmann::json& v, const Field& field, GameConfig& out) {
    const Member& member = field.member;
    return std::visit(
        [&](auto ptr) -> std::optional<std::string> {
            using T = std::remove_reference_t<decltype(out.*ptr)>;
            if constexpr (std::is_same_v<T, float>) {
                if (!v.is_number())
                    return "a number";
                out.*ptr = v.get<float>();
            } else if constexpr (std::is_same_v<T, int>) {
                if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN ||
                    v.get<int64_t>() > INT32_MAX)
                    return "a whole number";
                if (v.get<int64_t>() < field.minimum)
                    return "a whole number of at least " + std::to_string(field.minimum);
                out.*ptr = v.get<int>();
            } else if constexpr (std::is_same_v<T, bool>) {
                if (!v.is_boolean())
                    return "true or false";
                out.*ptr = v.get<bool>();
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (!v.is_string())
                    return "a string";
                out.*ptr = v.get<std::string>();
            } else {
                if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
                    !v[2].is_number())
                    return "an array of three numbers";
                out.*ptr = glm::vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
            }
            return std::nullopt;
        },
        member);
}

}  // namespace

std::string GameConfig::ShippedPath() {
    return std::string(RB_SOURCE_DIR) + "/assets/config/game.json";
}

bool GameConfig::Read(const std::string& path, bool requireAll, GameConfig& out,
                      std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("config: {}: cannot be opened", path);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) {
        error = fmt::format("config: {}: not valid JSON", path);
        return false;
    }
    if (!doc.is_object()) {
        error = fmt::format("config: {}: the top level must be an object", path);
        return false;
    }
    GameConfig next = out;  // all or nothing: a bad file changes no value
    for (const Field& f : kFields) {
        const auto group = doc.find(f.group);
        if (group == doc.end() || !group->is_object()) {
            if (group != doc.end()) {
                error = fmt::format("config: {}: field \"{}\" must be an object", path, f.group);
                return false;
            }
            if (requireAll) {
                error =
                    fmt::format("config: {}: field \"{}.{}\" is missing", path, f.group, f.name);
                return false;
            }
            continue;
        }
        const auto value = group->find(f.name);
        if (value == group->end()) {
            if (requireAll) {
                error =
                    fmt::format("config: {}: field \"{}.{}\" is missing", path, f.group, f.name);
                return false;
            }
            continue;
        }
        if (auto expected = Assign(*value, f, next)) {
            error = fmt::format("config: {}: field \"{}.{}\" must be {}", path, f.group, f.name,
                                *expected);
            return false;
        }
    }
    out = next;
    return true;
}

bool GameConfig::Load(const std::string& overridePath, GameConfig& out, std::string& error) {
    GameConfig config;
    if (!Read(ShippedPath(), true, config, error))
        return false;
    if (!overridePath.empty() && !Read(overridePath, false, config, error))
        return false;
    out = config;
    return true;
}

namespace {
std::optional<GameConfig>& CurrentSlot() {
    static std::optional<GameConfig> current;
    return current;
}
}  // namespace

const GameConfig& GameConfig::Current() {
    auto& slot = CurrentSlot();
    if (!slot) {
        GameConfig config;
        std::string error;
        if (!Load("", config, error)) {
            RB_LOG_ERROR("{}", error);
            config = GameConfig{};
        }
        slot = config;
    }
    return *slot;
}

void GameConfig::SetCurrent(const GameConfig& config) {
    CurrentSlot() = config;
}

std::vector<std::string> RosterProblems(const GameConfig& config) {
    LevelData roster;
    roster.NPC_Spawn = config.NPC_Spawn;
    roster.NPC_Type = config.NPC_Type;
    return roster.Problems();
}

}  // namespace game
