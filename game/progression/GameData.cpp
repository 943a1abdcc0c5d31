/*
 * Loads the character list from JSON and refuses it as a whole if one entry is bad. Read checks
 * the document, hands each entry to ReadEntry, which uses ParseColour for the skins, and then
 * checks the rules that span entries: unique ids, a free first character and enough spacings.
 * Current calls Read once on the shipped file and keeps the result, or a built-in character, for
 * the rest of the run.
 */
#include "game/progression/GameData.h"

#include "engine/core/Log.h"
#include "engine/platform/AssetFolder.h"
#include "engine/platform/DataFolder.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace game {

namespace {

// 1 MiB, passed to the file reader as its size cap.
constexpr size_t kMaxFileBytes = 1 << 20;
constexpr int32_t kMaxPrice = 1'000'000;
constexpr size_t kMaxSkins = 8;  // the swatch row holds eight

/// "#rrggbb" → colour; false for anything else.
bool ParseColour(const nlohmann::json& v, glm::vec4& out) {
    if (!v.is_string())
        return false;
    const std::string s = v.get<std::string>();
    // The exact length keeps the three substr calls below in range: pairs start at 1, 3 and 5.
    if (s.size() != 7 || s[0] != '#')
        return false;
    unsigned rgb[3];
    for (int i = 0; i < 3; ++i) {
        const std::string part = s.substr(1 + static_cast<size_t>(i) * 2, 2);
        // Checking the digits first means stoul can't throw, and rules out signs and spaces, which
        // it would accept.
        if (!std::all_of(part.begin(), part.end(), [](char c) { return std::isxdigit(c); }))
            return false;
        rgb[i] = static_cast<unsigned>(std::stoul(part, nullptr, 16));
    }
    // For example \"#ff8000\" gives 255, 128 and 0, so about 1.0, 0.5 and 0.0, with full alpha.
    out = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f};
    return true;
}

/// Checks one entry; an empty result means it is sound.
std::string ReadEntry(const nlohmann::json& e, CharacterEntry& out) {
    if (!e.is_object())
        return "must be an object";
    const auto id = e.find("PlayerID");
    if (id == e.end() || !id->is_string() || id->get<std::string>().empty())
        return "needs a non-empty \"PlayerID\"";
    // Stored before the other checks so that Read can name the entry when one of them fails.
    out.PlayerID = id->get<std::string>();
    const auto price = e.find("Price");
    // The range is tested in 64 bits, before narrowing: 4294967296 would become 0 as an int32_t
    // and pass for a free character. A price written as 5.0 is refused, since it isn't an integer
    // in JSON.
    if (price == e.end() || !price->is_number_integer() || price->get<int64_t>() < 0 ||
        price->get<int64_t>() > kMaxPrice)
        return fmt::format("needs a \"Price\", a whole number from 0 to {}", kMaxPrice);
    out.Price = static_cast<int32_t>(price->get<int64_t>());
    const auto look = e.find("Look");
    const auto& looks = GameData::CharacterLooks();
    if (look == e.end() || !look->is_string() ||
        std::find(looks.begin(), looks.end(), look->get<std::string>()) == looks.end())
        return fmt::format("needs a \"Look\", one of {}", fmt::join(looks, ", "));
    out.Look = look->get<std::string>();
    const auto skins = e.find("Skins");
    if (skins == e.end() || !skins->is_array() || skins->empty() || skins->size() > kMaxSkins)
        return fmt::format("needs \"Skins\", a list of 1 to {}", kMaxSkins);
    for (size_t i = 0; i < skins->size(); ++i) {
        const nlohmann::json& s = (*skins)[i];
        CharacterSkin skin;
        if (!s.is_object() || !s.contains("Color") || !s.contains("Accent") ||
            !ParseColour(s["Color"], skin.Color) || !ParseColour(s["Accent"], skin.Accent))
            return fmt::format("skin {} needs \"Color\" and \"Accent\" as \"#rrggbb\"", i);
        // Skins are appended, so the caller must pass a fresh entry.
        out.Skins.push_back(skin);
    }
    return {};
}

}  // namespace

const std::vector<std::string>& GameData::CharacterLooks() {
    // The bodies game/content knows how to build.
    static const std::vector<std::string> looks = {"rookie", "bruiser", "ninja", "knight"};
    return looks;
}

std::string GameData::ShippedPath() {
    return engine::AssetPath("config/characters.json");
}

bool GameData::Read(const std::string& path, GameData& out, std::string& error) {
    std::string text, why;
    if (!engine::ReadFileCapped(path, kMaxFileBytes, /*followLinks=*/true, text, why)) {
        error = fmt::format("characters: {}: {}", path, why);
        return false;
    }
    // With exceptions turned off, a syntax error gives a discarded value, which the next test
    // catches.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = fmt::format("characters: {}: not a JSON object", path);
        return false;
    }
    // Everything is built here and moved to the caller's object at the end, so a failed Read
    // leaves that object unchanged.
    GameData next;
    const auto players = doc.find("Players");
    if (players == doc.end() || !players->is_array() || players->empty()) {
        error = fmt::format("characters: {}: \"Players\" must be a list of at least one", path);
        return false;
    }
    std::set<std::string> ids;
    size_t mostSkins = 0;
    for (size_t i = 0; i < players->size(); ++i) {
        CharacterEntry entry;
        std::string problem = ReadEntry((*players)[i], entry);
        // insert reports false for an id already in the set; ids are added only from entries that
        // passed their own checks.
        if (problem.empty() && !ids.insert(entry.PlayerID).second)
            problem = "repeats the PlayerID of an earlier entry";
        if (!problem.empty()) {
            const std::string name = entry.PlayerID.empty() ? "" : " (" + entry.PlayerID + ")";
            error = fmt::format("characters: {}: entry {}{} {}", path, i, name, problem);
            return false;
        }
        mostSkins = std::max(mostSkins, entry.Skins.size());
        next.Players.push_back(std::move(entry));
    }
    // The list is known to be non-empty here, so front() is valid.
    if (next.Players.front().Price != 0) {
        error = fmt::format("characters: {}: entry 0 ({}) must be free: it is the first fighter",
                            path, next.Players.front().PlayerID);
        return false;
    }
    // A character with n skins reads index n - 1, so the longest skin list sets the minimum: with
    // lists of 2, 5 and 3 skins, five numbers are needed. Extra numbers are accepted and kept.
    const auto offsets = doc.find("LayoutOffset");
    if (offsets == doc.end() || !offsets->is_array() || offsets->size() < mostSkins ||
        !std::all_of(offsets->begin(), offsets->end(),
                     [](const nlohmann::json& v) { return v.is_number(); })) {
        error =
            fmt::format("characters: {}: \"LayoutOffset\" must list a spacing for 1 to {} skins",
                        path, mostSkins);
        return false;
    }
    for (const auto& v : *offsets)
        next.LayoutOffset.push_back(v.get<float>());
    out = std::move(next);
    return true;
}

const GameData& GameData::Current() {
    // A function-local static is initialised once, even if several threads arrive together, and
    // the returned reference stays valid until the program ends.
    static const GameData data = [] {
        GameData d;
        std::string error;
        if (!Read(ShippedPath(), d, error)) {
            RB_LOG_ERROR("{}", error);
            d = GameData{};
            // The fallback meets the same rules as a file: a free first entry, a known look, one
            // skin and one spacing.
            d.Players.push_back({"Player", 0, "rookie", {CharacterSkin{}}});
            d.LayoutOffset = {0.0f};
        }
        return d;
    }();
    return data;
}

}  // namespace game
