#include "engine/render/UiPainter.h"

#include "engine/render/Font.h"
#include "engine/render/RenderBackend.h"
#include "engine/ui/Image.h"

#include "ui/UiTestFixture.h"

#include <algorithm>

using engine::FilledImage;
using engine::LayoutText;
using engine::ui::FillMethod;
using engine::ui::Rect;

TEST(UiPainter, FillsCoverTheirShareOfTheRectangle) {
    const Rect r{{100, 100}, {300, 200}};
    EXPECT_TRUE(FilledImage(r, FillMethod::Horizontal, 0.0f, glm::vec4(1), 0).empty());
    struct Case {
        FillMethod method;
        float amount;
        glm::vec2 maxCorner;  // the far corner the fill reaches
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0.5f, {200, 200}},
        {FillMethod::Vertical, 0.25f, {300, 125}},
        {FillMethod::Horizontal, 7.0f, {300, 200}},  // clamped to the whole
    };
    for (const Case& c : cases) {
        const auto v = FilledImage(r, c.method, c.amount, glm::vec4(1), 0);
        glm::vec2 hi(-1e9f);
        for (const auto& p : v)
            hi = glm::max(hi, p.position);
        EXPECT_EQ(hi, c.maxCorner);
        // Corners are rounded against the whole rectangle, not the filled part.
        EXPECT_EQ(v.front().halfSize, glm::vec2(100, 50));
    }
    // A quarter of a radial fill from the top, clockwise: the top-right quarter only.
    for (const auto& p : FilledImage(r, FillMethod::Radial360, 0.25f, glm::vec4(1), 0)) {
        EXPECT_GE(p.position.x, 200.0f - 1e-3f);
        EXPECT_GE(p.position.y, 150.0f - 1e-3f);
    }
}

TEST(UiPainter, TextIsAlignedSplitIntoLinesAndScaledPerCharacter) {
    const engine::Font* font = engine::Font::Shared(engine::FindFontFile(engine::FontRole::Text));
    if (!font)
        GTEST_SKIP() << "no font installed";
    const Rect r{{0, 0}, {400, 200}};
    auto bounds = [](const std::vector<engine::GlyphQuad>& q) {
        Rect b{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const auto& g : q) {
            b.min = glm::min(b.min, g.min);
            b.max = glm::max(b.max, g.max);
        }
        return b;
    };
    const auto left = LayoutText(*font, "HIT", 40, r, engine::ui::TextAlignment::Left, {});
    const auto right = LayoutText(*font, "HIT", 40, r, engine::ui::TextAlignment::Right, {});
    const auto centre = LayoutText(*font, "HIT", 40, r, engine::ui::TextAlignment::Center, {});
    ASSERT_EQ(left.size(), 3u);
    EXPECT_LT(bounds(left).min.x, 10.0f);
    EXPECT_GT(bounds(right).max.x, 390.0f);
    EXPECT_NEAR((bounds(centre).min.x + bounds(centre).max.x) * 0.5f, 200.0f, 6.0f);
    EXPECT_NEAR((bounds(centre).min.y + bounds(centre).max.y) * 0.5f, 100.0f, 12.0f);

    // Two lines: the second sits lower. The line break is character 3 of the label's
    // rendered text, so the scale of index 4 lands on the first character of line two.
    const std::vector<glm::vec2> scales = {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 2}};
    const auto two = LayoutText(*font, "HIT\nHIT", 40, r, engine::ui::TextAlignment::Left, scales);
    ASSERT_EQ(two.size(), 6u);
    EXPECT_LT(two[4].max.y, two[1].min.y + 5.0f);
    EXPECT_NEAR((two[3].max - two[3].min).y, 2.0f * (two[0].max - two[0].min).y, 0.5f);
    // A zero scale hides its character.
    EXPECT_EQ(LayoutText(*font, "HIT", 40, r, engine::ui::TextAlignment::Left, {{0, 0}}).size(),
              2u);
}

namespace {
class UiCoverTest : public testing_support::UiFixture {};
}  // namespace

TEST_F(UiCoverTest, OnlyItemsWhollyUnderALaterOpaqueSquareImageAreSkipped) {
    using engine::ui::Image;
    Element(*canvas, "Under", {500, 500}, {100, 100}).AddComponent<Image>();
    Element(*canvas, "Sticking out", {500, 500}, {900, 100}).AddComponent<Image>();
    Element(*canvas, "Cover", {500, 500}, {800, 800}).AddComponent<Image>();
    Element(*canvas, "Over", {500, 500}, {100, 100}).AddComponent<Image>();
    auto* glass = Element(*canvas, "Glass", {1500, 500}, {800, 800}).AddComponent<Image>();
    glass->color.a = 0.5f;
    Element(*canvas, "Under glass", {1500, 500}, {100, 100}).AddComponent<Image>();
    auto* round = Element(*canvas, "Round", {1500, 500}, {800, 800}).AddComponent<Image>();
    round->sprite = "rounded";
    Frames(1);
    const auto& items = engine::ui::Ui().BuildDrawList();
    const std::vector<bool> hidden = engine::CoveredItems(items);
    std::vector<std::string> skipped;
    for (size_t i = 0; i < items.size(); ++i)
        if (hidden[i])
            skipped.push_back(items[i].image->gameObject().name);
    // Not under glass, nor under rounded corners, nor sticking out, nor drawn on top.
    EXPECT_EQ(skipped, std::vector<std::string>{"Under"});
}
