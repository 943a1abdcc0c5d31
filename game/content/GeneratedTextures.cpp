#include "game/content/GeneratedTextures.h"

#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace game::textures {

using engine::Texture;

namespace {

constexpr int kCell = 64;

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

constexpr int kAtlasSize = kCell * 3;
constexpr int kSkinSize = 64;

// Pixel rows are stored top first while texture coordinates start at the bottom: cell row
// `cy` (0 = bottom) begins at image row (2 - cy) * kCell.
void Plot(std::vector<uint8_t>& rgba, int cx, int cy, int x, int y, uint8_t value) {
    const int px = cx * kCell + x;
    const int py = (2 - cy) * kCell + (kCell - 1 - y);
    const auto i = (static_cast<size_t>(py) * kAtlasSize + static_cast<size_t>(px)) * 4;
    std::fill_n(rgba.begin() + static_cast<std::ptrdiff_t>(i), 4, value);
}

enum class Eye { Normal, Happy, Angry, Dead };

// White shapes on transparent, drawn for both eyes of a cell; the material colours them.
void DrawCell(std::vector<uint8_t>& rgba, int cx, int cy, Eye eye) {
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            // Two eyes side by side, each centred in its half of the cell.
            const float u =
                (static_cast<float>(x % (kCell / 2)) + 0.5f) / (kCell / 2) * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / kCell * 2.0f - 1.0f;
            const bool left = x < kCell / 2;
            bool on = false;
            switch (eye) {
                case Eye::Normal:  // round pupils
                    on = u * u + (v * v) / 1.4f < 0.28f;
                    break;
                case Eye::Happy: {  // upturned arcs
                    const float r = std::sqrt(u * u + (v + 0.25f) * (v + 0.25f));
                    on = v > -0.2f && r > 0.4f && r < 0.62f;
                    break;
                }
                case Eye::Angry: {  // pupils cut by a brow slanting down to the nose
                    const float slope = left ? -0.6f : 0.6f;
                    on = u * u + v * v < 0.3f && v < 0.25f + slope * u;
                    break;
                }
                case Eye::Dead: {  // crosses
                    const float a = std::abs(u - v), b = std::abs(u + v);
                    on = std::max(std::abs(u), std::abs(v)) < 0.55f && (a < 0.16f || b < 0.16f);
                    break;
                }
            }
            Plot(rgba, cx, cy, x, y, on ? 255 : 0);
        }
    }
}

}  // namespace

// Both are painted when first read: a run that never draws (headless, the bot) never
// spends its start on them.
Texture* EyeAtlas() {
    Texture* t = Texture::Shared("EyeAtlas");
    t->smooth = true;
    t->PaintOnFirstRead(kAtlasSize, kAtlasSize, [] {
        std::vector<uint8_t> rgba(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
        DrawCell(rgba, 0, 0, Eye::Normal);
        DrawCell(rgba, 1, 0, Eye::Happy);
        DrawCell(rgba, 2, 0, Eye::Angry);
        DrawCell(rgba, 1, 2, Eye::Dead);
        return rgba;
    });
    return t;
}

Texture* SkinAlbedo(int index, const glm::vec4& base, const glm::vec4& accent) {
    Texture* t = Texture::Shared("SkinAlbedo" + std::to_string(index));
    t->PaintOnFirstRead(kSkinSize, kSkinSize, [base, accent] {
        std::vector<uint8_t> rgba;
        rgba.reserve(static_cast<size_t>(kSkinSize) * kSkinSize * 4);
        for (int y = 0; y < kSkinSize; ++y) {
            for (int x = 0; x < kSkinSize; ++x) {
                const float v = static_cast<float>(y) / kSkinSize;
                const bool band = (v > 0.45f && v < 0.52f) || v < 0.06f || v > 0.94f ||
                                  (std::abs(x - kSkinSize / 2) < 3 && v < 0.45f);
                // A little grain so flat colours read as cloth under the toon light.
                const float grain = 0.96f + 0.04f * static_cast<float>((x * 7 + y * 13) % 5) / 4.0f;
                const glm::vec4 c = (band ? accent : base) * glm::vec4(grain, grain, grain, 1.0f);
                rgba.insert(rgba.end(), {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
            }
        }
        return rgba;
    });
    return t;
}

}  // namespace game::textures
