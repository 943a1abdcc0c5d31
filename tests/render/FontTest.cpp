/*
 * Runs the font code from text bytes to baked glyphs: UTF-8 decoding, baking a distance-field
 * atlas from an installed font, and reading that atlas back from disk. A load with a folder looks
 * there first and bakes into it on a miss, and fromCache tells which of the two happened. The
 * shipped folder is a static setting shared between Font objects, so the test that sets it clears
 * it at its end. The baking tests skip when the machine has no font.
 */
#include "engine/render/Font.h"

#include "common/SceneFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using engine::Font;
using engine::FontRole;

TEST(Font, DecodesUtf8AndReplacesBrokenSequences) {
    struct Case {
        std::string text;
        std::vector<uint32_t> expected;
    };
    // The three-byte case, worked through: E2 82 AC carries the bits 2, 02 and 2C, and (0x2 << 12)
    // + (0x02 << 6) + 0x2C is 0x20AC. A sequence cut short yields one U+FFFD for the bytes it has,
    // so E2 82 gives one mark, not two.
    const Case cases[] = {
        {"Ab", {'A', 'b'}},         {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}}, {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},        // cut short
        {"\xE2\x82", {0xFFFD}},    // cut short
        {"\x80x", {0xFFFD, 'x'}},  // stray continuation byte
        {"\xC3(", {0xFFFD, '('}},  // continuation missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint32_t> got;
        // The loop has no step of its own. NextCodepoint moves i forward, and it has to do so on
        // broken bytes too, or this would not end.
        for (size_t i = 0; i < c.text.size();)
            got.push_back(engine::NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(Font, BakesInstalledFontsIntoADistanceField) {
    for (FontRole role : {FontRole::Title, FontRole::Text}) {
        const std::string path = engine::FindFontFile(role);
        // GTEST_SKIP returns from the test body, so it ends the loop over the roles as well.
        if (path.empty())
            GTEST_SKIP() << "no font installed";
        SCOPED_TRACE(path);
        Font font;
        ASSERT_TRUE(font.Load(path, 40.0f));
        const auto* w = font.Find('W');
        const auto* dot = font.Find('.');
        ASSERT_NE(w, nullptr);
        ASSERT_NE(dot, nullptr);
        EXPECT_GT(w->advance, dot->advance);
        EXPECT_GT(font.ascent(), 0.0f);
        // A missing glyph falls back to '?', not to nothing.
        EXPECT_EQ(font.Find(0x4E2D), font.Find('?'));
        // The field is mid-grey on the outline, bright inside, dark far outside: the
        // centre of an 'I' is inside, the atlas corner outside.
        const auto* i = font.Find('I');
        ASSERT_NE(i, nullptr);
        // The middle of the glyph's UV box times the atlas size gives the texel to look at.
        const int cx = int((i->uvMin.x + i->uvMax.x) * 0.5f * float(font.atlasWidth()));
        const int cy = int((i->uvMin.y + i->uvMax.y) * 0.5f * float(font.atlasHeight()));
        // The atlas holds one byte per texel, row by row. 140 lies a little above the middle of
        // the byte range, so the outline itself would not pass.
        EXPECT_GT(font.atlas()[size_t(cy * font.atlasWidth() + cx)], 140);
        EXPECT_EQ(font.atlas()[0], 0);
        // Widths scale with the pixel height asked for.
        EXPECT_NEAR(font.MeasureWidth("WW", 80.0f), 2.0f * font.MeasureWidth("WW", 40.0f), 0.01f);
    }
}

TEST(Font, MissingFileFailsWithoutCrashing) {
    Font font;
    EXPECT_FALSE(font.Load("/nonexistent/font.ttf"));
    // With nothing loaded there is no '?' to fall back on either, so the result is null and a
    // caller has to check it.
    EXPECT_EQ(font.Find('A'), nullptr);
    EXPECT_EQ(font.MeasureWidth("abc", 20.0f), 0.0f);
}

TEST(Font, ABakedAtlasIsKeptAndADamagedOneIsBakedAgain) {
    const std::string path = engine::FindFontFile(FontRole::Text);
    if (path.empty())
        GTEST_SKIP() << "no font installed";
    testing_support::TempDir dir;
    Font baked;
    ASSERT_TRUE(baked.Load(path, 40.0f));
    // Compares a font with the one baked without any folder. The values are tested for exact
    // equality because a cached atlas has to give back what was baked, including a glyph outside
    // ASCII (0xE9).
    const auto same = [&](const Font& f) {
        EXPECT_EQ(f.atlasWidth(), baked.atlasWidth());
        EXPECT_EQ(f.atlasHeight(), baked.atlasHeight());
        EXPECT_TRUE(f.atlas() == baked.atlas());
        for (uint32_t cp : {uint32_t('W'), uint32_t('a'), uint32_t('?'), 0xE9u}) {
            ASSERT_NE(f.Find(cp), nullptr);
            EXPECT_EQ(f.Find(cp)->advance, baked.Find(cp)->advance);
            EXPECT_EQ(f.Find(cp)->uvMin, baked.Find(cp)->uvMin);
            EXPECT_EQ(f.Find(cp)->size, baked.Find(cp)->size);
        }
    };
    Font first;
    ASSERT_TRUE(first.Load(path, 40.0f, dir.path()));
    EXPECT_FALSE(first.fromCache());
    Font second;
    ASSERT_TRUE(second.Load(path, 40.0f, dir.path()));
    EXPECT_TRUE(second.fromCache());
    same(second);
    // Another size is another atlas.
    Font bigger;
    ASSERT_TRUE(bigger.Load(path, 60.0f, dir.path()));
    EXPECT_FALSE(bigger.fromCache());

    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        // Opening with both in and out keeps the old contents, where out alone would empty the
        // file. Only six bytes from offset 100 change.
        std::fstream f(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(100);
        f.write("damage", 6);
    }
    Font mended;
    ASSERT_TRUE(mended.Load(path, 40.0f, dir.path()));
    EXPECT_FALSE(mended.fromCache());
    same(mended);
    // A cache hit here shows that the bake before it also replaced the damaged file.
    Font again;
    ASSERT_TRUE(again.Load(path, 40.0f, dir.path()));
    EXPECT_TRUE(again.fromCache());
}

// The build bakes the atlases into a shipped folder; a start with an empty cache reads them
// there (and leaves its cache alone), and bakes when the shipped one is damaged or missing.
TEST(Font, AShippedAtlasIsReadWhenTheCacheHasNone) {
    const std::string path = engine::FindFontFile(FontRole::Text);
    if (path.empty())
        GTEST_SKIP() << "no font installed";
    testing_support::TempDir shipped, cache;
    {
        Font baked;
        ASSERT_TRUE(baked.Load(path, 40.0f, shipped.path()));
    }
    Font::SetShippedAtlasFolder(shipped.path());
    Font read;
    ASSERT_TRUE(read.Load(path, 40.0f, cache.path()));
    EXPECT_TRUE(read.fromCache());
    // fromCache is true for a shipped atlas too, so the empty folder is what shows that the cache
    // was not the source.
    EXPECT_TRUE(std::filesystem::is_empty(cache.path()));
    EXPECT_NE(read.Find('W'), nullptr);

    for (const auto& entry : std::filesystem::directory_iterator(shipped.path())) {
        std::fstream f(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(100);
        f.write("damage", 6);
    }
    Font baked;
    ASSERT_TRUE(baked.Load(path, 40.0f, cache.path()));
    EXPECT_FALSE(baked.fromCache());
    EXPECT_FALSE(std::filesystem::is_empty(cache.path()));  // kept for the next start
    Font::SetShippedAtlasFolder({});
}
