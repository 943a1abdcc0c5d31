#pragma once
// The character list: every playable character's key prefix, price, look and colour skins,
// read from assets/config/characters.json. The scene builds one character object per entry.
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct CharacterSkin {
    glm::vec4 Color{1.0f};   // the outfit, and the swatch that offers it
    glm::vec4 Accent{1.0f};  // belt, cuffs, trim
};

struct CharacterEntry {
    std::string PlayerID;
    int32_t Price = 0;
    std::string Look;  // one of CharacterLooks()
    std::vector<CharacterSkin> Skins;
};

struct GameData {
    std::vector<CharacterEntry> Players;
    /// Swatch spacing for a character with n skins: LayoutOffset[n - 1].
    std::vector<float> LayoutOffset;

    /// The looks a character entry may name (the bodies the content can build).
    static const std::vector<std::string>& CharacterLooks();
    static std::string ShippedPath();
    /// Reads and checks `path`: at least one character, unique PlayerIDs, a price of 0 or more,
    /// a known look, at least one skin each with both colours, a spacing for every skin
    /// count. On failure returns false with one line naming the file and the entry.
    static bool Read(const std::string& path, GameData& out, std::string& error);
    /// The shipped list, read once; when it is unusable, one built-in character with a logged
    /// error.
    static const GameData& Current();
};

}  // namespace game
