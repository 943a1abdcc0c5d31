/*
 * Runs compute buffers and the grass kernel on a real GL device, with no renderer, and checks what
 * is read back from the buffers. The window and device are made once for the suite. Each test
 * installs the device before it loads its scene and takes it out only after the scene is torn
 * down, so the scene's scripts have a current device for their whole life. Where no compute
 * context can be made the tests skip.
 */
#include "engine/render/gl/GlCompute.h"
#include "engine/render/gl/Shader.h"

#include "common/SceneFixture.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Window.h"
#include "engine/render/Material.h"
#include "game/arena/GrassComputeScript.h"
#include "game/arena/GrassPainter.h"
#include "game/scenes/GrassContent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class GlComputeTest : public testing_support::SceneFixture {
protected:
    static void SetUpTestSuite() {
        engine::WindowOptions o;
        o.offscreen = true;
        o.width = 64;
        o.height = 64;
        window_ = engine::Window::Open(o);
        if (window_)
            device_ = engine::gl::GlComputeDevice::Create(window_->isGles(),
                                                          engine::gl::ContextVersion());
    }
    static void TearDownTestSuite() {
        // The device was made on the window's context, so it goes first.
        device_.reset();
        window_.reset();
    }
    void SetUp() override {
        if (!device_ || !device_->hasCompute())
            GTEST_SKIP() << "no compute context can be made here";
        SceneFixture::SetUp();
        engine::ComputeDevice::Install(device_.get());
        LoadScene([](engine::Scene&) {});
    }
    void TearDown() override {
        // Reached after a skipped SetUp too, when there is no scene to tear down and no device was
        // installed.
        if (!device_ || !device_->hasCompute())
            return;
        SceneFixture::TearDown();
        engine::ComputeDevice::Install(nullptr);
    }

    static std::unique_ptr<engine::Window> window_;
    static std::unique_ptr<engine::gl::GlComputeDevice> device_;
};
std::unique_ptr<engine::Window> GlComputeTest::window_;
std::unique_ptr<engine::gl::GlComputeDevice> GlComputeTest::device_;

}  // namespace

TEST_F(GlComputeTest, BuffersRoundTripAndAppendCountersReset) {
    engine::ComputeBuffer b(4, 16, engine::ComputeBufferType::Append);
    ASSERT_TRUE(b.IsValid());
    const int32_t in[4] = {0, 1, 0, 0};
    b.SetData(in, sizeof(in));
    int32_t out[4] = {};
    ASSERT_TRUE(b.GetData(out, sizeof(out)));
    EXPECT_EQ(std::memcmp(in, out, sizeof(in)), 0);
    b.SetCounterValue(9);
    EXPECT_EQ(b.counterValue(), 9u);
    b.Release();
    EXPECT_FALSE(b.IsValid());
}

TEST_F(GlComputeTest, GrassKernelAppendsBladesOfATinyMesh) {
    engine::Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}};
    engine::SceneObject& obj = engine::CreateObject("Grass");
    // Held inactive until the fields below are set, since activation is what initializes the
    // script.
    obj.SetActive(false);
    obj.AddComponent<engine::MeshFilter>()->sharedMesh = &mesh;
    auto* g = obj.AddComponent<game::GrassComputeScript>();
    g->grassPainter = obj.AddComponent<game::GrassPainter>();
    g->sourceMesh = &mesh;
    engine::Material material("GrassGlTest");
    material.shader = game::grass::DrawShaderName();
    g->material = &material;
    g->computeShader = game::grass::ComputeShaderAsset();
    g->allowedBladesPerVertex = 2;
    g->allowedSegmentsPerBlade = 3;
    obj.SetActive(true);
    ASSERT_TRUE(g->m_Initialized);

    Frames(1);
    uint32_t args[4] = {};
    ASSERT_TRUE(g->m_ArgsBuffer->GetData(args, sizeof(args)));
    // Every blade of every root is near the camera (at the origin): all of them grow.
    const uint32_t triangles = 3 * 2 * (2 * 3 - 1);
    // 3 roots x 2 blades x 5 triangles is 30 triangles, so 90 vertices, drawn as one instance. A
    // blade of 3 segments has 2 * 3 - 1 = 5 triangles.
    EXPECT_EQ(args[0], triangles * 3);
    EXPECT_EQ(args[1], 1u);
    // The append counter counts whole triangles, 30 here, not their 90 vertices.
    EXPECT_EQ(g->m_DrawBuffer->counterValue(), triangles);

    // The first triangle's first vertex sits on a root, at the blade's foot.
    std::vector<float> tri(27);
    // 108 bytes fill the 27 floats exactly, so only the front of the buffer is read.
    ASSERT_TRUE(g->m_DrawBuffer->GetData(tri.data(), 108));
    EXPECT_NEAR(tri[1], 0.0f, 1e-4f);
    EXPECT_NEAR(tri[7], 0.0f, 1e-4f);  // height along the blade
}
