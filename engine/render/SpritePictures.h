#pragma once
// Pictures the UI draws for named sprites, as flat triangles: the sprite's face is the image
// rectangle in its colour, and the picture a glyph drawn over it. "sound_on" is a speaker
// with two sound waves, "sound_off" the speaker struck out.
#include <glm/vec2.hpp>

#include <string_view>
#include <vector>

namespace engine {

/// Triangle corners (three per triangle) of the sprite's glyph fitted into the square
/// centred on `min`..`max`; empty for a sprite without a picture.
std::vector<glm::vec2> SpriteGlyph(std::string_view sprite, glm::vec2 min, glm::vec2 max);

}  // namespace engine
