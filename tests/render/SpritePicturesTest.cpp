/*
 * Checks that a known name gives a list of triangles kept inside a square in the middle of the
 * rectangle, and that a name without a picture gives an empty list.
 */
#include "engine/render/SpritePictures.h"

#include <gtest/gtest.h>

namespace {

TEST(SpritePictures, SoundOnAndOffArePicturesInsideTheirRectangle) {
    const glm::vec2 min{100.0f, 50.0f}, max{260.0f, 170.0f};  // 160 x 120: a 96 px glyph
    const auto on = engine::SpriteGlyph("sound_on", min, max);
    const auto off = engine::SpriteGlyph("sound_off", min, max);
    ASSERT_FALSE(on.empty());
    ASSERT_FALSE(off.empty());
    EXPECT_NE(on.size(), off.size());  // the waves against the cross
    for (const auto* glyph : {&on, &off}) {
        EXPECT_EQ(glyph->size() % 3, 0u);
        for (glm::vec2 p : *glyph) {
            // The centre is (180, 110) and half of 96 is 48: x 132 to 228, y 62 to 158.
            EXPECT_GE(p.x, 180.0f - 48.0f);
            EXPECT_LE(p.x, 180.0f + 48.0f);
            EXPECT_GE(p.y, 110.0f - 48.0f);
            EXPECT_LE(p.y, 110.0f + 48.0f);
        }
    }
    EXPECT_TRUE(engine::SpriteGlyph("warning", min, max).empty());
    EXPECT_TRUE(engine::SpriteGlyph("", min, max).empty());
}

}  // namespace
