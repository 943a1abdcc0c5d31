#pragma once
// Texture uploads shared by the renderer and its batches.
#include <cstdint>

namespace engine::gl {

/// An RGBA8 texture; `smooth` filters linearly, `repeat` wraps (else clamps).
uint32_t UploadRgbaTexture(int width, int height, const uint8_t* rgba, bool smooth, bool repeat);
/// A one-channel texture (font atlases), linear and clamped.
uint32_t UploadAlphaTexture(int width, int height, const uint8_t* alpha);

}  // namespace engine::gl
