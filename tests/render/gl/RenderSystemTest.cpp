/*
 * Puts elements on a canvas, runs engine frames and checks the pixels the render system kept, or
 * the PNG it wrote. The window serves the whole suite, while each test has its own RenderSystem,
 * registered with the engine in SetUp. Pixels come from the last frame run, so a changed element
 * needs another Frames call before it is checked. Elements are placed in canvas units that go
 * beyond the 480 x 270 window, so the tests ask for their world rectangles to find them on screen.
 */
#include "engine/render/gl/RenderSystem.h"

#include "engine/platform/Window.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIContainer.h"

#include "ui/UiTestFixture.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using engine::ui::Image;
using engine::ui::Rect;

// Renders the fixture's canvas through the real render system into an offscreen context.
class RenderSystemTest : public testing_support::UiFixture {
protected:
    static void SetUpTestSuite() {
        engine::WindowOptions o;
        o.offscreen = true;
        o.width = 480;
        o.height = 270;
        window_ = engine::Window::Open(o);
    }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        // Set up ahead of the skip, so TearDown can undo it in every case; render_ is still null
        // after a skip, hence the test there.
        UiFixture::SetUp();
        if (!window_)
            GTEST_SKIP() << "no GL context can be made here";
        render_ = std::make_unique<engine::RenderSystem>(*window_);
        ASSERT_TRUE(render_->ok());
        render_->keepPixels = true;
        engine::Engine::Get().AddSystem(render_.get());
    }
    void TearDown() override {
        // The engine was given a plain pointer, so the system is taken out before reset() destroys
        // it.
        if (render_)
            engine::Engine::Get().RemoveSystem(render_.get());
        render_.reset();
        // The scale is set on the class, not on this test's object, and would carry over to the
        // next test.
        engine::RenderSystem::SetRenderScale(1.0f);
        UiFixture::TearDown();
    }

    glm::ivec4 Pixel(glm::vec2 screen) const {
        // Screen points have their origin bottom-left; the kept rows run top-down.
        const glm::ivec2 size = render_->lastPixelsSize();
        const int x = std::clamp(int(screen.x), 0, size.x - 1);
        // In a frame of 270 rows, y = 0.5 is row 269, the last one. A point on the top edge, y =
        // 270, would give row -1, which the clamp turns into 0.
        const int y = std::clamp(size.y - 1 - int(screen.y), 0, size.y - 1);
        const uint8_t* p = &render_->lastPixels()[size_t((y * size.x + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }
    Rect RectOf(engine::SceneObject& o) { return engine::ui::RectOf(o).worldRect(); }

    static std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::RenderSystem> render_;
};
std::unique_ptr<engine::Window> RenderSystemTest::window_;

}  // namespace

TEST_F(RenderSystemTest, DrawsImagesFillsAndTextOfTheCanvas) {
    auto& panel = Element(*canvas, "Panel", {480, 540}, {700, 500});
    auto* bg = panel.AddComponent<Image>();
    bg->sprite = "rounded";
    bg->color = {1, 0, 0, 1};
    auto& bar = Element(*canvas, "Bar", {1400, 540}, {600, 120});
    auto* fill = bar.AddComponent<Image>();
    fill->type = engine::ui::ImageType::Filled;
    fill->SetFillAmount(0.5f);
    fill->color = {0, 1, 0, 1};
    auto& label = Element(*canvas, "Label", {960, 150}, {800, 200});
    auto* text = label.AddComponent<engine::ui::TextLabel>();
    text->text = "88";
    text->fontSize = 160;
    text->color = {1, 1, 0, 1};
    Frames(1);

    const Rect p = RectOf(panel);
    EXPECT_EQ(Pixel(p.center()), glm::ivec4(255, 0, 0, 255));
    // Rounded: the very corner is not panel-coloured.
    EXPECT_NE(Pixel(p.min + 0.5f), glm::ivec4(255, 0, 0, 255));
    const Rect b = RectOf(bar);
    // The bar is half full: a point a quarter of the way along is inside the fill, one at three
    // quarters is past its end.
    EXPECT_EQ(Pixel({b.min.x + b.size().x * 0.25f, b.center().y}), glm::ivec4(0, 255, 0, 255));
    EXPECT_NE(Pixel({b.min.x + b.size().x * 0.75f, b.center().y}), glm::ivec4(0, 255, 0, 255));

    // Text: yellow glyph pixels, and the outline's dark ink, somewhere in the label.
    const Rect t = RectOf(label);
    int yellow = 0, ink = 0;
    for (float y = t.min.y; y < t.max.y; y += 1.0f)
        for (float x = t.min.x; x < t.max.x; x += 1.0f) {
            const glm::ivec4 c = Pixel({x, y});
            // Each test adds 0 or 1. The limits leave some room around the pure colour, so (235,
            // 240, 20) still counts as yellow.
            yellow += c.r > 230 && c.g > 230 && c.b < 40;
            ink += c.r < 40 && c.g < 40 && c.b < 60;
        }
    EXPECT_GT(yellow, 40);
    EXPECT_GT(ink, 10);
}

TEST_F(RenderSystemTest, HiddenViewsAreNotDrawnAndFadesBlend) {
    auto& shown = Element(*canvas, "Shown", {480, 540}, {400, 400});
    shown.AddComponent<Image>()->color = {0, 0, 1, 1};
    auto& hiddenView = Element(*canvas, "Hidden", {1440, 540}, {400, 400});
    hiddenView.AddComponent<engine::ui::UIContainer>()->Hide(true);
    // The parent is the hidden view, not the canvas, so this checks that hiding a container
    // reaches its children.
    auto& inner = Element(hiddenView, "Inner", {200, 200}, {400, 400});
    inner.AddComponent<Image>()->color = {0, 0, 1, 1};
    Frames(1);
    const glm::ivec4 sky = Pixel(RectOf(inner).center());
    EXPECT_EQ(Pixel(RectOf(shown).center()), glm::ivec4(0, 0, 255, 255));
    // The opaque blue image would give 255 - 0 = 255 here, far above the limit.
    EXPECT_LT(sky.b - sky.r, 120) << "the hidden view's image was drawn";

    auto* half = shown.GetComponent<Image>();
    // The image has no red of its own, so red in the blended pixel has to come from behind it.
    half->color = {0, 0, 1, 0.5f};
    Frames(1);
    const glm::ivec4 blended = Pixel(RectOf(shown).center());
    EXPECT_GT(blended.r, 40);  // the sky shows through
    EXPECT_LT(blended.r, 200);
}

TEST_F(RenderSystemTest, ScreenshotWritesAPngOfTheWholeFrame) {
    auto& panel = Element(*canvas, "Panel", {960, 540}, {900, 500});
    panel.AddComponent<Image>()->color = {1, 0.5f, 0, 1};
    const auto path = std::filesystem::temp_directory_path() / "ringbrawl-render-test.png";
    // A picture left by an earlier run would otherwise satisfy the checks below.
    std::filesystem::remove(path);
    render_->RequestScreenshot(path.string());
    Frames(1);
    ASSERT_TRUE(render_->screenshotWritten());
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file opens with one non-text byte and then these three letters, so the comparison
    // starts at index 1.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    // Only the requested frame is written.
    std::filesystem::remove(path);
    Frames(1);
    EXPECT_FALSE(std::filesystem::exists(path));

    // The folder does not exist, so the write fails; the frame still runs and the flag reports the
    // failure.
    render_->RequestScreenshot("/nonexistent-dir/x.png");
    Frames(1);
    EXPECT_FALSE(render_->screenshotWritten());
}
