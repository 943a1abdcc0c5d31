#pragma once
// A CPU image the renderer uploads: RGBA8 rows, top row first. Texture coordinates put
// (0, 0) at the bottom-left of the image, as on the phone, so an offset of (0.33, 0.66)
// reaches into the top third. `version` grows with every change so the backend knows when
// to upload again.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    Texture() = default;
    Texture(std::string name, int width, int height);

    /// The named texture of the process-wide pool, made (transparent black, 1x1) on first use.
    /// Pooled textures live as long as the process, so scenes may keep raw pointers to them.
    static Texture* Shared(const std::string& name);
    /// The named pooled texture, or null when none was made.
    static Texture* Find(const std::string& name);

    std::string name;
    bool smooth = true;
    bool repeat = false;

    int width() const { return width_; }
    int height() const { return height_; }
    /// Paints a picture given to PaintOnFirstRead first.
    const std::vector<uint8_t>& pixels() const;
    uint64_t version() const { return version_; }

    /// Resizes to `width` x `height` (each at least 1), cleared to transparent black.
    void Resize(int width, int height);
    void SetPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    void Fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    /// Replaces every pixel; `rgba` must hold width × height × 4 bytes (else ignored).
    void SetPixels(const std::vector<uint8_t>& rgba);
    /// `width` x `height` now, its pixels from `paint` (width × height × 4 bytes) only when
    /// first read: a picture that is never shown (headless runs, the loading pictures not
    /// chosen) is never painted. The version moves as for SetPixels.
    void PaintOnFirstRead(int width, int height, std::function<std::vector<uint8_t>()> paint);

private:
    void PaintNow() const;
    size_t byteCount() const;

    int width_ = 1;
    int height_ = 1;
    // The painter and the pixels it makes are a cache of the picture: read through pixels().
    mutable std::vector<uint8_t> pixels_ = std::vector<uint8_t>(4, 0);
    mutable std::function<std::vector<uint8_t>()> paint_;
    uint64_t version_ = 1;
};

}  // namespace engine
