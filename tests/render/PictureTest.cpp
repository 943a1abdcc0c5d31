/*
 * Checks PNG encoding and decoding: a round trip must return the same pixels, size limits must be
 * kept, and damaged files must be refused with a reason or give a picture of consistent size. One
 * gradient builder supplies the input to both tests.
 */
#include "common/Mutate.h"
#include "common/PngBytes.h"
#include "engine/render/Picture.h"

#include <gtest/gtest.h>

namespace {

// Pixels are appended row by row, four bytes each, with alpha varying too. Up to 64 by 64 the
// colours do not wrap, as 63 * 4 is 252.
engine::Picture Gradient(int w, int h) {
    engine::Picture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.rgba.insert(p.rgba.end(), {uint8_t(x * 4), uint8_t(y * 4), 128, uint8_t(255 - x)});
    return p;
}

TEST(Picture, EncodedPicturesDecodeToTheSamePixelsWithinTheLimits) {
    const engine::Picture p = Gradient(40, 24);
    std::string png, error;
    ASSERT_TRUE(engine::EncodePng(p, png, error)) << error;
    engine::Picture back;
    ASSERT_TRUE(engine::DecodePng(png, {}, back, error)) << error;
    EXPECT_EQ(back.width, 40);
    EXPECT_EQ(back.height, 24);
    EXPECT_EQ(back.rgba, p.rgba);

    // Over a limit: refused with a reason, the output untouched.
    engine::Picture untouched;
    // The picture is 40 wide, over the limit of 32. The next call allows the size but one byte
    // less than the file has.
    EXPECT_FALSE(engine::DecodePng(png, {32, 512, 1 << 20}, untouched, error));
    EXPECT_FALSE(engine::DecodePng(png, {512, 512, png.size() - 1}, untouched, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    EXPECT_EQ(untouched.width, 0);
    EXPECT_TRUE(untouched.rgba.empty());
    EXPECT_FALSE(engine::EncodePng(untouched, png, error));
}

// Mutated files, half of them with their checksums mended so the damage reaches the
// decompressor and the filters; every one either decodes within the limits or is refused.
TEST(Picture, MutatedFilesDecodeWithinTheLimitsOrAreRefused) {
    std::string good, error;
    ASSERT_TRUE(engine::EncodePng(Gradient(24, 20), good, error));
    // A fixed seed makes a failure repeatable, and the index printed with it names the mutation.
    std::mt19937 rng(7);
    const engine::PictureLimits limits{64, 64, 64 * 1024};
    int decoded = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string bytes = testing_support::Mutate(good, rng);
        if (i % 2)
            bytes = testing_support::WithFixedCrcs(bytes);
        engine::Picture p;
        std::string why;
        if (engine::DecodePng(bytes, limits, p, why)) {
            ++decoded;
            ASSERT_TRUE(p.width > 0 && p.width <= 64 && p.height > 0 && p.height <= 64) << i;
            ASSERT_EQ(p.rgba.size(), size_t(p.width) * size_t(p.height) * 4) << i;
        } else {
            ASSERT_FALSE(why.empty()) << i;
        }
    }
    // At least one mutation must be refused, or the loop would have tested no error path.
    EXPECT_LT(decoded, 3000);
}

}  // namespace
