/*
 * Holds a picture as RGBA bytes and raises version_ on every change made from outside. Pixels may
 * be left to a painter, which runs on the first pixels() or SetPixel call. Calls that replace the
 * whole picture drop a waiting painter instead of running it.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <deque>
#include <memory>

namespace engine {

Texture::Texture(std::string textureName, int width, int height) : name(std::move(textureName)) {
    Resize(width, height);
}

namespace {
// The pool owns its textures through unique_ptr, so a raw pointer handed out stays valid as the
// deque grows.
std::deque<std::unique_ptr<Texture>>& Pool() {
    static std::deque<std::unique_ptr<Texture>> pool;
    return pool;
}
}  // namespace

Texture* Texture::Find(const std::string& textureName) {
    for (auto& t : Pool())
        if (t->name == textureName)
            return t.get();
    return nullptr;
}

Texture* Texture::Shared(const std::string& textureName) {
    if (Texture* t = Find(textureName))
        return t;
    Pool().push_back(std::make_unique<Texture>(textureName, 1, 1));
    return Pool().back().get();
}

const std::vector<uint8_t>& Texture::pixels() const {
    PaintNow();
    return pixels_;
}

size_t Texture::byteCount() const {
    return static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
}

// The version stays put, since PaintOnFirstRead already raised it. A result of the wrong size is
// replaced by transparent black, so pixels_ fits the dimensions.
void Texture::PaintNow() const {
    if (!paint_)
        return;
    std::vector<uint8_t> rgba = paint_();
    paint_ = nullptr;
    if (rgba.size() == byteCount())
        pixels_ = std::move(rgba);
    else
        pixels_.assign(byteCount(), 0);
}

void Texture::PaintOnFirstRead(int width, int height, std::function<std::vector<uint8_t>()> paint) {
    // No pixels until the painter runs: a picture never read costs no memory either.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    pixels_ = {};
    paint_ = std::move(paint);
    ++version_;
}

void Texture::Resize(int width, int height) {
    paint_ = nullptr;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    pixels_.assign(byteCount(), 0);
    ++version_;
}

void Texture::SetPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    // The waiting picture must be painted before the write, or it would later overwrite this
    // pixel.
    PaintNow();
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    pixels_[i] = r;
    pixels_[i + 1] = g;
    pixels_[i + 2] = b;
    pixels_[i + 3] = a;
    ++version_;
}

void Texture::Fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    paint_ = nullptr;
    // After PaintOnFirstRead the buffer may be empty, so it gets its size back first.
    pixels_.resize(byteCount());
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = r;
        pixels_[i + 1] = g;
        pixels_[i + 2] = b;
        pixels_[i + 3] = a;
    }
    ++version_;
}

void Texture::SetPixels(const std::vector<uint8_t>& rgba) {
    if (rgba.size() != byteCount())
        return;
    paint_ = nullptr;
    pixels_ = rgba;
    ++version_;
}

}  // namespace engine
