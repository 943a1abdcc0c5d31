#pragma once
// Textures drawn in code, when their pixels are first read: the eye atlas of the
// expressions and the skin albedos.
#include <glm/glm.hpp>

namespace engine {
class Texture;
}

namespace game::textures {

/// A 3 x 3 atlas of eye cells, 64 pixels each. With a texture scale of (1/3, 1/3) the
/// offsets pick: (0, 0) normal, (0.33, 0) happy, (0.66, 0) angry, (0.33, 0.66) dead.
/// Pooled as "EyeAtlas".
engine::Texture* EyeAtlas();
/// The scale that shows one atlas cell.
constexpr glm::vec2 kEyeCellScale{1.0f / 3.0f, 1.0f / 3.0f};

/// A body texture for skin `index`: `base` with bands of `accent` (a belt, cuffs, a chest
/// stripe), pooled as "SkinAlbedo<index>". Later calls with the same index repaint it.
engine::Texture* SkinAlbedo(int index, const glm::vec4& base, const glm::vec4& accent);

}  // namespace game::textures
