#include "game/content/GeneratedTextures.h"

#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Opaque pixels of the atlas cell whose bottom-left texture coordinate is `offset`.
std::vector<uint8_t> Cell(const engine::Texture& t, glm::vec2 offset) {
    std::vector<uint8_t> alpha;
    const int w = t.width() / 3, h = t.height() / 3;
    const int x0 = static_cast<int>(offset.x * 3.0f + 0.5f) * w;
    const int cellRowFromBottom = static_cast<int>(offset.y * 3.0f + 0.5f);
    const int y0 = (2 - cellRowFromBottom) * h;  // rows are stored top first
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            alpha.push_back(t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4 + 3]);
    return alpha;
}

int Count(const std::vector<uint8_t>& a) {
    int n = 0;
    for (uint8_t v : a)
        n += v > 128;
    return n;
}

TEST(GeneratedTextures, EachExpressionOffsetShowsItsOwnEyes) {
    const engine::Texture& atlas = *game::textures::EyeAtlas();
    const glm::vec2 normal{0, 0}, happy{0.33f, 0}, angry{0.66f, 0}, dead{0.33f, 0.66f};
    const std::vector<uint8_t> cells[] = {Cell(atlas, normal), Cell(atlas, happy),
                                          Cell(atlas, angry), Cell(atlas, dead)};
    for (const auto& c : cells)
        EXPECT_GT(Count(c), 100);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(cells[i], cells[j]) << i << " " << j;
    EXPECT_EQ(Count(Cell(atlas, {0.0f, 0.66f})), 0);  // an unused cell stays clear
}

TEST(GeneratedTextures, SkinAlbedosArePooledAndRepaintable) {
    engine::Texture* red = game::textures::SkinAlbedo(7, {1, 0, 0, 1}, {1, 1, 1, 1});
    const uint8_t before = red->pixels()[4 * (20 * 64 + 10)];
    engine::Texture* again = game::textures::SkinAlbedo(7, {0, 0, 1, 1}, {1, 1, 1, 1});
    EXPECT_EQ(red, again);
    EXPECT_GT(before, 200);
    EXPECT_LT(red->pixels()[4 * (20 * 64 + 10)], 20);  // the red channel is gone
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

TEST(GeneratedTextures, AreSizedAtOnceAndPaintedAsBeforeWhenFirstRead) {
    // Painted only when first read (a headless run never draws), to the very bytes they had
    // when they were painted at once: the fingerprints were taken of those pictures.
    struct Case {
        const char* name;
        engine::Texture* texture;
        int size;
        uint64_t fingerprint;
    };
    const Case cases[] = {
        {"skin", game::textures::SkinAlbedo(9, {0.8f, 0.3f, 0.2f, 1.0f}, {0.1f, 0.9f, 0.4f, 0.7f}),
         64, 0x9996718d45453a04ull},
        {"eyes", game::textures::EyeAtlas(), 192, 0xfdba5d1e1de2f9dbull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.texture->width(), c.size);
        EXPECT_EQ(c.texture->height(), c.size);
        const uint64_t version = c.texture->version();
        EXPECT_EQ(Fnv1a(c.texture->pixels()), c.fingerprint);
        EXPECT_EQ(c.texture->version(), version);  // reading it is no change to upload
    }
}

}  // namespace
