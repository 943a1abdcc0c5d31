#pragma once
// TrueType / OpenType fonts baked into a distance-field atlas (stb_truetype), so one
// atlas draws crisp text at every size and scale, outlines included. CPU only; the
// renderer uploads the atlas.
#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct Glyph {
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
    /// From the pen on the baseline to the quad's bottom-left corner, in baked pixels (y up).
    glm::vec2 offset{0.0f};
    glm::vec2 size{0.0f};  // quad size in baked pixels
    float advance = 0.0f;
};

enum class FontRole { Title, Text, Icons };

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Bakes printable ASCII, Latin-1 and the UI's icons it has. False (with a log line) for a
    /// missing or bad file. With a `cacheFolder`, the baked atlas is kept there and read back on
    /// later loads of the same font file at the same size (a damaged or stale file is baked again).
    bool Load(const std::string& path, float bakePixelHeight = 42.0f,
              const std::filesystem::path& cacheFolder = {});

    /// The glyph, or the one for '?' when the font lacks it; nullptr before Load.
    const Glyph* Find(uint32_t codepoint) const;
    /// Extra advance between two glyphs, in baked pixels.
    float Kerning(uint32_t left, uint32_t right) const;
    /// Width of one line at `pixelHeight` (the font's ascent-to-descent height).
    float MeasureWidth(std::string_view utf8, float pixelHeight) const;

    float bakeSize() const { return bakeSize_; }
    /// Baked pixels above and below the baseline.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    int atlasWidth() const { return atlasW_; }
    int atlasHeight() const { return atlasH_; }
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    const std::string& path() const { return path_; }

    /// The font of `path` baked once per process (baking takes a tenth of a second), kept
    /// in `cacheFolder` between runs when one is given; nullptr when it cannot be loaded.
    /// Never freed.
    static const Font* Shared(const std::string& path,
                              const std::filesystem::path& cacheFolder = {});

    /// Whether the last Load read its atlas from the cache (or the shipped atlases).
    bool fromCache() const { return fromCache_; }

    /// A read-only folder of atlases baked when the game was built (the same files a cache
    /// folder holds, checked the same way): a first start reads them instead of baking.
    /// Empty (the default): none.
    static void SetShippedAtlasFolder(const std::filesystem::path& folder);

private:
    void Bake();
    bool ReadCache(const std::filesystem::path& file, uint64_t key);
    void WriteCache(const std::filesystem::path& file, uint64_t key) const;
    bool fromCache_ = false;
    std::vector<uint8_t> file_;
    void* info_ = nullptr;  // stbtt_fontinfo
    float scale_ = 1.0f;
    float bakeSize_ = 0.0f, ascent_ = 0.0f, descent_ = 0.0f;
    int atlasW_ = 0, atlasH_ = 0;
    std::vector<uint8_t> atlas_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::string path_;
};

/// Next code point of UTF-8 text (U+FFFD for a broken sequence); advances `i`.
uint32_t NextCodepoint(std::string_view utf8, size_t& i);

/// The first installed font file for a role (Bebas Neue for titles, Lato for text, DejaVu
/// Sans as the fallback of both, the game's copy of Font Awesome for icons); empty when none
/// is installed.
std::string FindFontFile(FontRole role);

}  // namespace engine
