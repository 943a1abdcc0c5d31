#include "game/scenes/GameConfig.h"

#include "engine/core/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetFolder.h"
#include "engine/platform/DataFolder.h"
#include "game/arena/LevelData.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <variant>

namespace game {
namespace {

constexpr size_t kMaxFileBytes = 1 << 20;

using Member = std::variant<float GameConfig::*, int GameConfig::*, bool GameConfig::*,
                            std::string GameConfig::*, glm::vec3 GameConfig::*>;

struct Field {
    const char* group;
    const char* name;
    Member member;
    /// The range the scene works in (every component of a vector): outside it a level never
    /// ends, a fight never lands a blow or the scene cannot be built.
    double minimum;
    double maximum;
};

// Grouped by the component that receives the value. The ranges are documented in the README
// (editor data) and enforced here, so a value the game cannot play with never gets past start.
const Field kFields[] = {
    {"LevelData", "NPC_Spawn", &GameConfig::NPC_Spawn, 0, 0},
    {"LevelData", "NPC_Type", &GameConfig::NPC_Type, 0, 0},
    {"EnemyManager", "EnemyWaitTime", &GameConfig::EnemyWaitTime, 0, 60},
    // Levels per arena: the director divides by it.
    {"EnemyManager", "ArenaChangeRate", &GameConfig::ArenaChangeRate, 1, 1000},
    {"EnemyHealthUI", "PosOffset", &GameConfig::HealthBarOffset, -10, 10},
    {"CreateFloors", "Difference", &GameConfig::FloorDifference, 0.1, 20},
    // One scene object per floor.
    {"CreateFloors", "NoOfFloors", &GameConfig::NoOfFloors, 1, 100},
    {"MovementInput", "movementSpeed", &GameConfig::movementSpeed, 0.1, 50},
    // The busy time of an attack: below the latest impact frame of the four attack clips
    // (0.4 s) the next attack cuts the blow off before it lands.
    {"CombatScript", "attackCooldown", &GameConfig::attackCooldown, 0.4, 5},
    {"HitManager", "HitsToFill", &GameConfig::HitsToFill, 1, 1000},
};

struct KindField {
    const char* name;
    float EnemyKindData::*member;
    double minimum;
    double maximum;
};

// The ranges keep every kind playable: a strike that reaches the player, a charge that
// arrives within the charge's time limit, a wind-up short enough to be a fight.
const KindField kKindFields[] = {
    {"healthFactor", &EnemyKindData::healthFactor, 0.1, 10},
    {"damageFactor", &EnemyKindData::damageFactor, 0.1, 10},
    {"windUpTime", &EnemyKindData::windUpTime, 0, 2},
    // Below the 4 units a retreat backs off to, or the enemy would strike from its retreat.
    {"strikeReach", &EnemyKindData::strikeReach, 1, 3.5},
    {"chargeSpeed", &EnemyKindData::chargeSpeed, 2.5, 15},
};

constexpr const char* kKindsGroup = "EnemyKinds";
constexpr const char* kArenaOrderField = "ArenaOrder";

/// The per-kind data of `doc` into `out`; the error names the kind and the field.
std::optional<std::string> ReadKinds(const nlohmann::json& doc, bool requireAll,
                                     std::array<EnemyKindData, kEnemyKindCount>& out) {
    const auto group = doc.find(kKindsGroup);
    if (group == doc.end())
        return requireAll
                   ? std::optional<std::string>(fmt::format("field \"{}\" is missing", kKindsGroup))
                   : std::nullopt;
    if (!group->is_object())
        return fmt::format("field \"{}\" must be an object", kKindsGroup);
    for (const auto& [name, value] : group->items())
        if (std::find_if(kEnemyKindNames.begin(), kEnemyKindNames.end(),
                         [&key = name](const char* k) { return key == k; }) ==
            kEnemyKindNames.end())
            return fmt::format(
                "field \"{}.{}\" is not a kind of enemy (Punch, Club, Heavy, Axe, "
                "Hammer, Spear, Staff, Sword)",
                kKindsGroup, name);
    for (size_t k = 0; k < kEnemyKindNames.size(); ++k) {
        const auto kind = group->find(kEnemyKindNames[k]);
        if (kind == group->end()) {
            if (requireAll)
                return fmt::format("field \"{}.{}\" is missing", kKindsGroup, kEnemyKindNames[k]);
            continue;
        }
        if (!kind->is_object())
            return fmt::format("field \"{}.{}\" must be an object", kKindsGroup,
                               kEnemyKindNames[k]);
        for (const auto& [name, value] : kind->items())
            if (std::find_if(std::begin(kKindFields), std::end(kKindFields),
                             [&key = name](const KindField& f) { return key == f.name; }) ==
                std::end(kKindFields))
                return fmt::format(
                    "field \"{}.{}.{}\" is not a field of a kind (healthFactor, "
                    "damageFactor, windUpTime, strikeReach, chargeSpeed)",
                    kKindsGroup, kEnemyKindNames[k], name);
        for (const KindField& f : kKindFields) {
            const std::string path =
                fmt::format("{}.{}.{}", kKindsGroup, kEnemyKindNames[k], f.name);
            const auto v = kind->find(f.name);
            if (v == kind->end()) {
                if (requireAll)
                    return fmt::format("field \"{}\" is missing", path);
                continue;
            }
            if (auto expected = engine::json::Read(*v, out[k].*f.member, {f.minimum, f.maximum}))
                return fmt::format("field \"{}\" must be {}", path, *expected);
        }
    }
    return std::nullopt;
}

/// The arena list: one variant number per entry, at least one entry.
std::optional<std::string> ReadArenaOrder(const nlohmann::json& doc, bool requireAll,
                                          std::vector<int>& out) {
    const auto group = doc.find("EnemyManager");
    const std::string path = fmt::format("EnemyManager.{}", kArenaOrderField);
    if (group == doc.end() || !group->is_object() || !group->contains(kArenaOrderField))
        return requireAll ? std::optional<std::string>(fmt::format("field \"{}\" is missing", path))
                          : std::nullopt;
    const nlohmann::json& v = (*group)[kArenaOrderField];
    const std::string expected =
        fmt::format("field \"{}\" must be an array of 1 to 1000 arena numbers, each from 0 to {}",
                    path, kArenaVariantCount - 1);
    if (!v.is_array() || v.empty() || v.size() > 1000)
        return expected;
    std::vector<int> order;
    for (const nlohmann::json& entry : v) {
        int32_t arena = 0;
        if (engine::json::Read(entry, arena, {0, kArenaVariantCount - 1}))
            return expected;
        order.push_back(arena);
    }
    out = order;
    return std::nullopt;
}

/// Stores `v` into the member; returns what was expected when the kind or range is wrong.
std::optional<std::string> Assign(const nlohmann::json& v, const Field& field, GameConfig& out) {
    return std::visit(
        [&](auto ptr) -> std::optional<std::string> {
            using T = std::remove_reference_t<decltype(out.*ptr)>;
            if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>)
                return engine::json::Read(v, out.*ptr);
            else
                return engine::json::Read(v, out.*ptr, {field.minimum, field.maximum});
        },
        field.member);
}

}  // namespace

std::string GameConfig::ShippedPath() {
    return engine::AssetPath("config/game.json");
}

bool GameConfig::Read(const std::string& path, bool requireAll, GameConfig& out,
                      std::string& error) {
    // Editor data is a few kilobytes: a bigger file, a device or a pipe is not one.
    std::string text, why;
    if (!engine::ReadFileCapped(path, kMaxFileBytes, /*followLinks=*/true, text, why)) {
        std::error_code ec;
        error = std::filesystem::exists(path, ec)
                    ? fmt::format("config: {}: {}", path,
                                  why.starts_with("is larger") ? "is larger than 1 MB" : why)
                    : fmt::format("config: {}: cannot be opened", path);
        return false;
    }
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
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
    if (auto problem = ReadKinds(doc, requireAll, next.EnemyKinds)) {
        error = fmt::format("config: {}: {}", path, *problem);
        return false;
    }
    if (auto problem = ReadArenaOrder(doc, requireAll, next.ArenaOrder)) {
        error = fmt::format("config: {}: {}", path, *problem);
        return false;
    }
    // A level's total sizes the director's enemy table: beyond the limit a level cannot be
    // built or played to its end.
    LevelData roster;
    roster.NPC_Spawn = next.NPC_Spawn;
    roster.NPC_Type = next.NPC_Type;
    if (auto tooMany = roster.TotalAboveLimit()) {
        error = fmt::format("config: {}: field \"LevelData.NPC_Spawn\": {}", path, *tooMany);
        return false;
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

std::string GameConfig::Canonical() const {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const Field& f : kFields)
        std::visit(
            [&](auto ptr) {
                using T = std::remove_cvref_t<decltype(this->*ptr)>;
                if constexpr (std::is_same_v<T, glm::vec3>)
                    doc[f.group][f.name] = {(this->*ptr).x, (this->*ptr).y, (this->*ptr).z};
                else
                    doc[f.group][f.name] = this->*ptr;
            },
            f.member);
    doc["EnemyManager"][kArenaOrderField] = ArenaOrder;
    for (size_t k = 0; k < EnemyKinds.size(); ++k)
        for (const KindField& f : kKindFields)
            doc[kKindsGroup][kEnemyKindNames[k]][f.name] = EnemyKinds[k].*f.member;
    return doc.dump();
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
