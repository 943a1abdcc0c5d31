/*
 * Draws real frames into an offscreen window and reads single pixels back to check what the render
 * system did with the canvas, the scene and particles. The window is opened once for the suite,
 * while the render system is made anew per test and registered with the engine, so that Frames()
 * draws. A test builds its objects, runs a frame, turns a canvas rectangle or a world point into a
 * screen point and looks at the pixel there. Each change needs another frame before Pixel can see
 * it.
 */
#include "engine/render/RenderSystem.h"

#include "engine/render/gl/GlRenderer.h"

#include "engine/anim/Humanoid.h"
#include "engine/core/Scene.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/HumanoidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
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
    // Runs once before the tests of the suite, so they share one window and its context.
    static void SetUpTestSuite() {
        engine::WindowOptions o;
        o.offscreen = true;
        o.width = 480;
        o.height = 270;
        window_ = engine::Window::Open(o);
    }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        UiFixture::SetUp();
        // A skip here keeps the test body from running, but TearDown still runs, which is why it
        // checks render_ before use.
        if (!window_)
            GTEST_SKIP() << "no GL context can be made here";
        render_ = std::make_unique<engine::RenderSystem>(
            *window_, engine::gl::GlRenderer::Create(window_->isGles()));
        ASSERT_TRUE(render_->ok());
        // Pixel() reads the kept copy of the last frame, so this must be on before a frame is
        // drawn.
        render_->keepPixels = true;
        // The engine gets a plain pointer and the fixture stays the owner, so TearDown has to
        // remove the system before it is destroyed.
        engine::Engine::Get().AddSystem(render_.get());
    }
    void TearDown() override {
        if (render_)
            engine::Engine::Get().RemoveSystem(render_.get());
        render_.reset();
        // The render scale is a static setting that one of the tests changes; put back here, it
        // cannot reach the next test.
        engine::Screen::SetRenderScale(1.0f);
        UiFixture::TearDown();
    }

    glm::ivec4 Pixel(glm::vec2 screen) const {
        // Screen points have their origin bottom-left; the kept rows run top-down.
        const glm::ivec2 size = render_->lastPixelsSize();
        // Clamping keeps a point on the far edge of the picture inside the buffer.
        const int x = std::clamp(int(screen.x), 0, size.x - 1);
        // In a picture 270 high, screen y = 0 is the last row, 269, and y = 269 is row 0.
        const int y = std::clamp(size.y - 1 - int(screen.y), 0, size.y - 1);
        // Four bytes per pixel: x = 10 in row 2 of a picture 480 wide starts at byte (2 * 480 +
        // 10) * 4 = 3880.
        const uint8_t* p = &render_->lastPixels()[size_t((y * size.x + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }
    // This member hides the free function of the same name, so the call inside has to be
    // qualified.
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
    // Half full, from the left: below, a point at a quarter of the width must be green and one at
    // three quarters must not.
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
    EXPECT_EQ(Pixel({b.min.x + b.size().x * 0.25f, b.center().y}), glm::ivec4(0, 255, 0, 255));
    EXPECT_NE(Pixel({b.min.x + b.size().x * 0.75f, b.center().y}), glm::ivec4(0, 255, 0, 255));

    // Text: yellow glyph pixels, and the outline's dark ink, somewhere in the label.
    const Rect t = RectOf(label);
    // Where the strokes fall depends on the font found, so the whole label is scanned and pixels
    // are counted instead of testing fixed points.
    int yellow = 0, ink = 0;
    for (float y = t.min.y; y < t.max.y; y += 1.0f)
        for (float x = t.min.x; x < t.max.x; x += 1.0f) {
            const glm::ivec4 c = Pixel({x, y});
            // Each comparison adds 0 or 1. The bounds are loose because pixels at the edge of a
            // glyph are blends.
            yellow += c.r > 230 && c.g > 230 && c.b < 40;
            ink += c.r < 40 && c.g < 40 && c.b < 60;
        }
    EXPECT_GT(yellow, 40);
    EXPECT_GT(ink, 10);
}

TEST_F(RenderSystemTest, HeartSpritesAndTheirVerticalFillsTakeTheHeartsOutline) {
    auto heart = [&](const char* name, float x, float fill) -> engine::SceneObject& {
        auto& o = Element(*canvas, name, {x, 540}, {400, 400});
        auto* img = o.AddComponent<Image>();
        img->sprite = "heart";
        img->color = {1, 0, 0, 1};
        img->type = engine::ui::ImageType::Filled;
        img->fillMethod = engine::ui::FillMethod::Vertical;
        img->SetFillAmount(fill);
        return o;
    };
    engine::SceneObject &fullHeart = heart("Full", 480, 1.0f),
                        &halfHeart = heart("Half", 1440, 0.5f);
    Frames(1);
    const Rect full = RectOf(fullHeart), half = RectOf(halfHeart);
    // Points in units of half the heart's side, y up.
    auto at = [&](const Rect& r, glm::vec2 p) { return Pixel(r.center() + p * r.size() * 0.5f); };
    const glm::ivec4 red{255, 0, 0, 255};
    EXPECT_EQ(at(full, {0.0f, 0.0f}), red);
    EXPECT_EQ(at(full, {-0.4f, 0.5f}), red);  // the lobes
    EXPECT_EQ(at(full, {0.4f, 0.5f}), red);
    EXPECT_EQ(at(full, {0.0f, -0.7f}), red);  // towards the tip
    for (glm::vec2 empty :
         {glm::vec2{-0.9f, 0.9f}, glm::vec2{0.9f, 0.9f}, glm::vec2{-0.85f, -0.85f},
          glm::vec2{0.85f, -0.85f}, glm::vec2{0.0f, 0.76f}})
        EXPECT_NE(at(full, empty), red) << empty.x << "," << empty.y;  // corners and the notch
    // Half full: the lower half of the heart, nothing above the middle, corners still cut.
    EXPECT_EQ(at(half, {0.0f, -0.3f}), red);
    EXPECT_NE(at(half, {0.0f, 0.2f}), red);
    // This point is red in the full heart, so here it is the fill that removes it. The corner
    // after it lies in the filled half, so there it is the outline.
    EXPECT_NE(at(half, {-0.4f, 0.5f}), red);
    EXPECT_NE(at(half, {-0.85f, -0.85f}), red);
}

TEST_F(RenderSystemTest, HiddenViewsAreNotDrawnAndFadesBlend) {
    auto& shown = Element(*canvas, "Shown", {480, 540}, {400, 400});
    shown.AddComponent<Image>()->color = {0, 0, 1, 1};
    auto& hiddenView = Element(*canvas, "Hidden", {1440, 540}, {400, 400});
    hiddenView.AddComponent<engine::ui::UIContainer>()->Hide(true);
    // The image itself is not hidden, only its parent, so this checks that hiding reaches down to
    // children.
    auto& inner = Element(hiddenView, "Inner", {200, 200}, {400, 400});
    inner.AddComponent<Image>()->color = {0, 0, 1, 1};
    Frames(1);
    const glm::ivec4 sky = Pixel(RectOf(inner).center());
    EXPECT_EQ(Pixel(RectOf(shown).center()), glm::ivec4(0, 0, 255, 255));
    // A drawn image would be pure blue, with a difference of 255 between blue and red; the
    // background stays well below that.
    EXPECT_LT(sky.b - sky.r, 120) << "the hidden view's image was drawn";

    auto* half = shown.GetComponent<Image>();
    // Pure blue has no red, so any red in the blended pixel comes from the sky behind it.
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
    // A file left over from an earlier run would let the checks below pass without a new
    // screenshot.
    std::filesystem::remove(path);
    render_->RequestScreenshot(path.string());
    Frames(1);
    ASSERT_TRUE(render_->screenshotWritten());
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file starts with a byte that is not a letter, followed by the letters PNG, hence the
    // step of one.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    // Only the requested frame is written.
    std::filesystem::remove(path);
    Frames(1);
    EXPECT_FALSE(std::filesystem::exists(path));

    // The folder does not exist, so the write fails, and screenshotWritten must go back to false
    // after the success above.
    render_->RequestScreenshot("/nonexistent-dir/x.png");
    Frames(1);
    EXPECT_FALSE(render_->screenshotWritten());
}

namespace {

// Materials are pooled by name, so each use needs its own name, or a later colour would replace an
// earlier one.
engine::Material* ColouredMaterial(const char* name, glm::vec4 color) {
    engine::Material* m = engine::Material::Shared(name);
    m->SetColor(color);
    return m;
}

engine::MeshRenderer* Box(const char* name, glm::vec3 at, engine::Material* m) {
    engine::SceneObject& o = engine::CreateObject(name);
    o.transform().SetPosition(at);
    return o.AddComponent<engine::MeshRenderer>(engine::MeshShape{}, m);
}

}  // namespace

TEST_F(RenderSystemTest, DrawsTheSceneFromTheMainCameraWithEachMaterialProperty) {
    engine::SceneObject& camObj = engine::CreateObject("Main Camera");
    // The tag marks this as the main camera; the decoy below has a camera but no tag.
    camObj.tag = "MainCamera";
    camObj.transform().SetPosition({0, 1.5f, -7});
    // Comes after the position is set, because the direction is worked out from where the camera
    // stands.
    camObj.transform().LookAt({0, 1, 0});
    auto* cam = camObj.AddComponent<engine::Camera>();
    cam->fieldOfView = 40;
    // A decoy camera that is not the main one must not be used.
    engine::CreateObject("Other").AddComponent<engine::Camera>();

    auto* plain = Box("Plain", {-2.4f, 1.6f, 0}, ColouredMaterial("rs-red", {1, 0, 0, 1}));
    engine::Texture* green = engine::Texture::Shared("rs-green");
    green->Resize(2, 2);
    green->Fill(0, 255, 0);
    // No colour is set here: a material's default is white, so the texture's green comes through
    // unchanged.
    engine::Material* textured = engine::Material::Shared("rs-textured");
    textured->SetMainTexture(green);
    auto* tex = Box("Textured", {-0.8f, 1.6f, 0}, textured);
    engine::Material* flashed = ColouredMaterial("rs-flash", {1, 1, 1, 1});
    // The base colour is white, so a blue pixel can come only from the tint.
    flashed->SetColor(engine::Material::kTint, {0, 0, 1, 1});
    auto* flash = Box("Flashed", {0.8f, 1.6f, 0}, flashed);
    auto* hidden = Box("Hidden", {2.4f, 1.6f, 0}, ColouredMaterial("rs-hidden", {1, 0, 1, 1}));
    hidden->visible = false;

    engine::SceneObject& fighter = engine::CreateObject("Fighter");
    fighter.transform().SetPosition({0, -0.2f, 0});
    const engine::HumanoidProportions body;
    // The skeleton is built first and its bones are handed to the body, with the same proportions
    // for both so that the parts fit the bones.
    engine::AddHumanoidBody(fighter, engine::BuildHumanoid(fighter, body), body,
                            ColouredMaterial("rs-skin", {1, 0.85f, 0, 1}));
    Frames(1);

    // Projects with the camera under test, so a frame drawn from the decoy would put other colours
    // at these points.
    auto at = [&](glm::vec3 world) { return glm::vec2(cam->WorldToScreenPoint(world)); };
    struct Case {
        const char* name;
        glm::vec3 world;
        glm::ivec3 dominant;  // 1 where the channel must be high, 0 low
    };
    const Case cases[] = {
        {"colour", plain->transform().position(), {1, 0, 0}},
        {"texture", tex->transform().position(), {0, 1, 0}},
        {"tint", flash->transform().position(), {0, 0, 1}},
        {"body", fighter.transform().position() + glm::vec3(0, 1.15f, 0), {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::ivec4 px = Pixel(at(c.world));
        // The gap between 60 and 120 leaves room for lighting, so only which channels dominate is
        // tested.
        for (int ch = 0; ch < 3; ++ch) {
            if (c.dominant[ch])
                EXPECT_GT(px[ch], 120);
            else
                EXPECT_LT(px[ch], 60);
        }
    }
    const glm::ivec4 gone = Pixel(at(hidden->transform().position()));
    EXPECT_FALSE(gone.r > 150 && gone.b > 150 && gone.g < 60) << "an invisible renderer was drawn";

    // Changing a texture's pixels uploads it again.
    green->Fill(255, 255, 255);
    Frames(1);
    // Pure green had its red below 60 in the first frame; a high red now means the new white
    // pixels were used.
    EXPECT_GT(Pixel(at(tex->transform().position())).r, 120);

    // Half the render scale: the same picture, softer.
    engine::Screen::SetRenderScale(0.5f);
    Frames(1);
    EXPECT_GT(Pixel(at(plain->transform().position())).r, 120);
    // The cast is valid because SetUp made this renderer with GlRenderer::Create.
    const auto& gl = static_cast<const engine::gl::GlRenderer&>(render_->renderer());
    // The scene is drawn at half size in each direction, 240 by 135 for a screen of 480 by 270.
    // Screen points keep their meaning, so the red box is looked up as before.
    EXPECT_EQ(gl.sceneSize(), gl.screenSize() / 2);
}

TEST_F(RenderSystemTest, WorldParticlesBrightenTheSceneWhereTheyAre) {
    engine::SceneObject& camObj = engine::CreateObject("Main Camera");
    camObj.tag = "MainCamera";
    camObj.transform().SetPosition({0, 0, -5});
    auto* cam = camObj.AddComponent<engine::Camera>();
    engine::SceneObject& fx = engine::CreateObject("Sparks");
    auto* ps = fx.AddComponent<engine::ParticleSystem>();
    ps->additive = true;
    // No speed and no radius keep the particles stacked at the origin, straight ahead of the
    // camera, where their light adds up.
    ps->startSpeedMin = ps->startSpeedMax = 0.0f;
    ps->startSizeMin = ps->startSizeMax = 1.0f;
    ps->startLifetimeMin = ps->startLifetimeMax = 5.0f;
    ps->shapeRadius = 0.0f;
    // This frame has no particles yet and gives the background values that the second one is
    // compared with.
    Frames(1);
    const glm::vec2 centre = glm::vec2(cam->WorldToScreenPoint({0, 0, 0}));
    const glm::ivec4 before = Pixel(centre), corner = Pixel({5, 5});
    ps->Emit(5);
    Frames(1);
    EXPECT_GT(Pixel(centre).r, before.r + 30);
    EXPECT_EQ(Pixel({5, 5}), corner);  // away from them the sky is as it was
}
