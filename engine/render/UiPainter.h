#pragma once
// Turns the UI kit's draw list into 2D geometry: images (plain, rounded, filled), text in
// distance-field fonts with per-character scale, and the on-screen stick.
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSystem.h"

namespace engine {
class Texture;
}
namespace engine::ui {
class Joystick;
}

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class RenderBackend;
class Font;
struct UiVertex;

/// The corner "radius" that asks the UI shader to cut the rectangle to a heart.
inline constexpr float kHeartShape = -1.0f;

/// Corner radius in screen pixels for a built-in sprite name, for a rectangle of `size`
/// at UI scale `scale`: "" and unknown names 0, "rounded"/"panel"/"button" a soft corner,
/// "circle"/"pill"/"knob" half the short side, "heart" kHeartShape.
float SpriteCornerRadius(std::string_view sprite, glm::vec2 size, float scale);

/// The triangles of an image filled to `amount` (0..1) of its rectangle, corners still cut
/// by the full rectangle's rounding. Radial fills start at the top and run clockwise.
std::vector<UiVertex> FilledImage(const ui::Rect& rect, ui::FillMethod method, float amount,
                                  const glm::vec4& color, float radius);

/// Items wholly under an opaque, square-cornered image drawn after them (true = skip).
std::vector<bool> CoveredItems(const std::vector<ui::DrawItem>& items);

/// One laid-out glyph quad of a text line.
struct GlyphQuad {
    glm::vec2 min, max;      // screen pixels
    glm::vec2 uvMin, uvMax;  // atlas
};

/// Lays `text` out in `rect` (lines split at '\n', centred vertically, aligned per
/// `alignment`) at `pixelHeight`, each character grown about its centre by its scale.
std::vector<GlyphQuad> LayoutText(const Font& font, std::string_view text, float pixelHeight,
                                  const ui::Rect& rect, ui::TextAlignment alignment,
                                  const std::vector<glm::vec2>& charScales);

/// A baked font and its atlas texture in the current context.
struct FontFace {
    const Font* font = nullptr;
    uint32_t texture = 0;
    bool usable() const;
};

/// The uploaded texture of a CPU texture (0 when none).
using TextureLookup = std::function<uint32_t(const Texture*)>;

/// The part of a picture of `pictureSize` shown in a rectangle of `rectSize` so that it fills
/// the rectangle without stretching (cropped at the long sides), as texture coordinates.
void CoverUv(glm::vec2 pictureSize, glm::vec2 rectSize, glm::vec2& uvMin, glm::vec2& uvMax);

class UiPainter {
public:
    /// An image whose sprite names a pooled texture draws that texture through `textures`.
    UiPainter(RenderBackend& renderer, FontFace title, FontFace text, TextureLookup textures = {})
        : renderer_(renderer), title_(title), text_(text), textures_(std::move(textures)) {}
    /// The face of labels whose font is "Icons" (engine/ui/Icons.h).
    void SetIcons(FontFace icons) { icons_ = icons; }
    /// Draws the list in order; a stick (ring and knob offset by its value) follows its
    /// object's graphic.
    void Paint(const std::vector<ui::DrawItem>& items);

private:
    const FontFace* FontFor(const std::string& name) const;
    void PaintImage(const ui::DrawItem& item);
    void PaintText(const ui::DrawItem& item);
    void PaintStick(const ui::Joystick& stick, float alpha);

    RenderBackend& renderer_;
    FontFace title_;
    FontFace text_;
    FontFace icons_;
    TextureLookup textures_;
};

}  // namespace engine
