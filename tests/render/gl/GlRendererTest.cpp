#include "engine/render/gl/GlRenderer.h"

#include "engine/platform/Window.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <set>

using engine::PrimitiveShape;
using engine::gl::GlRenderer;

namespace {

// One offscreen context for the whole suite: making one costs ~50 ms on llvmpipe.
class GlRendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::WindowOptions o;
        o.offscreen = true;
        o.width = 320;
        o.height = 180;
        window_ = engine::Window::Open(o);
    }
    static void TearDownTestSuite() { window_.reset(); }
    void SetUp() override {
        if (!window_)
            GTEST_SKIP() << "no GL context can be made here";
        renderer_ = std::make_unique<GlRenderer>();
        ASSERT_TRUE(renderer_->Init(window_->isGles()));
    }
    void TearDown() override { renderer_.reset(); }

    // A box in front of a camera at the origin looking down +z.
    void DrawBoxScene(float renderScale, glm::vec4 color) {
        renderer_->BeginFrame(window_->drawableSize(), renderScale);
        const glm::vec3 eye{0, 0, -4};
        renderer_->SetCamera(glm::lookAtLH(eye, glm::vec3(0), glm::vec3(0, 1, 0)),
                             glm::perspectiveLH_NO(glm::radians(50.0f), 16.0f / 9.0f, 0.1f, 50.0f),
                             eye);
        engine::Surface s;
        s.color = color;
        renderer_->DrawMesh(PrimitiveShape::Box, glm::mat4(1.0f), s);
        renderer_->FinishScene();
    }
    glm::ivec4 PixelAt(const std::vector<uint8_t>& px, glm::ivec2 size, int x, int y) {
        const uint8_t* p = &px[size_t((y * size.x + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }

    static std::unique_ptr<engine::Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
};
std::unique_ptr<engine::Window> GlRendererTest::window_;

}  // namespace

TEST_F(GlRendererTest, FrontFacesAreDrawnWithTheMaterialColourOverTheSky) {
    DrawBoxScene(1.0f, {1, 0, 0, 1});
    renderer_->EndFrame();
    glm::ivec2 size;
    const auto px = renderer_->ReadPixels(&size);
    ASSERT_EQ(size, glm::ivec2(320, 180));
    const glm::ivec4 centre = PixelAt(px, size, 160, 90);
    // Culling the wrong faces would leave the sky here.
    EXPECT_GT(centre.r, 100);
    EXPECT_LT(centre.g, 60);
    EXPECT_LT(centre.b, 60);
    const glm::ivec4 corner = PixelAt(px, size, 2, 2);
    EXPECT_GT(corner.b, corner.r);  // sky at the top
    // Top row first: the top of the sky is its deeper blue.
    EXPECT_LT(PixelAt(px, size, 2, 2).r, PixelAt(px, size, 2, 170).r + 1);
    // The outline shell rings the box in a dark ink.
    bool ink = false;
    for (int x = 160; x < 320 && !ink; ++x) {
        const glm::ivec4 p = PixelAt(px, size, x, 90);
        ink = p.r < 80 && p.g < 40 && p.b < 40;
    }
    EXPECT_TRUE(ink);
}

TEST_F(GlRendererTest, RenderScaleShrinksOnlyTheScenePass) {
    DrawBoxScene(0.5f, {0, 1, 0, 1});
    EXPECT_EQ(renderer_->sceneSize(), glm::ivec2(160, 90));
    renderer_->UiRect({10, 10}, {60, 40}, {0, 0, 1, 1}, 6.0f);
    renderer_->EndFrame();
    glm::ivec2 size;
    const auto px = renderer_->ReadPixels(&size);
    ASSERT_EQ(size, glm::ivec2(320, 180));  // upscaled back to the whole target
    EXPECT_GT(PixelAt(px, size, 160, 90).g, 100);
    // UI at full resolution, origin bottom-left: y 10..40 from the bottom is rows 140..170.
    const glm::ivec4 ui = PixelAt(px, size, 35, 155);
    EXPECT_EQ(ui, glm::ivec4(0, 0, 255, 255));
    // Rounded corner: the very corner pixel of the panel stays background.
    EXPECT_NE(PixelAt(px, size, 10, 169), glm::ivec4(0, 0, 255, 255));
    std::set<int> distinct;
    for (size_t i = 0; i < px.size(); i += 4 * 97)
        distinct.insert(px[i] << 16 | px[i + 1] << 8 | px[i + 2]);
    EXPECT_GT(distinct.size(), 8u);
}

TEST(GlRendererGles, ShadersBuildAndDrawOnAnOpenGlEs3Context) {
    engine::WindowOptions o;
    o.offscreen = true;
    o.gles = true;
    o.width = 160;
    o.height = 90;
    auto window = engine::Window::Open(o);
    if (!window || !window->isGles())
        GTEST_SKIP() << "no OpenGL ES 3 context can be made here";
    GlRenderer r;
    ASSERT_TRUE(r.Init(true));
    r.BeginFrame(window->drawableSize(), 0.5f);
    const glm::vec3 eye{0, 0, -4};
    r.SetCamera(glm::lookAtLH(eye, glm::vec3(0), glm::vec3(0, 1, 0)),
                glm::perspectiveLH_NO(glm::radians(50.0f), 16.0f / 9.0f, 0.1f, 50.0f), eye);
    engine::Surface s;
    s.color = {1, 0, 0, 1};
    r.DrawMesh(PrimitiveShape::Sphere, glm::mat4(1.0f), s);
    r.DrawBillboards({{{1.2f, 0.6f, 0}, 0.3f, 0.0f, {1, 1, 1, 1}}}, true);
    r.FinishScene();
    r.UiRect({4, 4}, {40, 20}, {0, 0, 1, 1}, 4.0f);
    r.EndFrame();
    glm::ivec2 size;
    const auto px = r.ReadPixels(&size);
    const uint8_t* c = &px[size_t((45 * size.x + 80) * 4)];
    EXPECT_GT(c[0], 100);  // the sphere in the middle
    EXPECT_LT(c[1], 90);
}
