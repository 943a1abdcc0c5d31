#include "engine/render/Texture.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Solid(int w, int h, uint8_t v) {
    return std::vector<uint8_t>(size_t(w) * size_t(h) * 4, v);
}

TEST(Texture, APictureGivenToPaintLaterIsPaintedOnceWhenFirstRead) {
    engine::Texture t("later", 1, 1);
    int painted = 0;
    t.PaintOnFirstRead(4, 2, [&] {
        ++painted;
        return Solid(4, 2, 200);
    });
    EXPECT_EQ(t.width(), 4);  // the size is known at once (layouts read it)
    EXPECT_EQ(t.height(), 2);
    const uint64_t version = t.version();
    EXPECT_EQ(painted, 0);
    EXPECT_EQ(t.pixels(), Solid(4, 2, 200));
    EXPECT_EQ(t.pixels(), Solid(4, 2, 200));
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(t.version(), version);  // reading is not a change the renderer uploads again
}

TEST(Texture, ChangesAfterAPaintLaterStartFromThePictureOrReplaceIt) {
    engine::Texture edited("edited", 1, 1);
    edited.PaintOnFirstRead(2, 1, [] { return Solid(2, 1, 9); });
    edited.SetPixel(1, 0, 1, 2, 3, 4);
    EXPECT_EQ(edited.pixels(), (std::vector<uint8_t>{9, 9, 9, 9, 1, 2, 3, 4}));

    int painted = 0;
    engine::Texture replaced("replaced", 1, 1);
    replaced.PaintOnFirstRead(2, 1, [&] {
        ++painted;
        return Solid(2, 1, 9);
    });
    replaced.Resize(1, 1);
    EXPECT_EQ(replaced.pixels(), Solid(1, 1, 0));
    // A fill or a whole new picture replaces it too, at its size.
    replaced.PaintOnFirstRead(2, 1, [&] {
        ++painted;
        return Solid(2, 1, 9);
    });
    replaced.Fill(5, 5, 5, 5);
    EXPECT_EQ(replaced.pixels(), Solid(2, 1, 5));
    replaced.PaintOnFirstRead(2, 1, [&] {
        ++painted;
        return Solid(2, 1, 9);
    });
    replaced.SetPixels(Solid(2, 1, 6));
    EXPECT_EQ(replaced.pixels(), Solid(2, 1, 6));
    EXPECT_EQ(painted, 0);

    // A painter that gives the wrong amount leaves the picture cleared, not torn.
    engine::Texture wrong("wrong", 1, 1);
    wrong.PaintOnFirstRead(2, 2, [] { return Solid(1, 1, 7); });
    EXPECT_EQ(wrong.pixels(), Solid(2, 2, 0));
}

}  // namespace
