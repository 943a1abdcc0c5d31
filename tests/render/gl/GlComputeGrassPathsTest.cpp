// The grass drawn by the compute kernel and by the instanced blade shader (the path of
// devices without compute) lands on the same pixels.
#include "engine/render/gl/GlRenderer.h"

#include "common/SceneFixture.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Window.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/Material.h"
#include "game/arena/GrassComputeScript.h"
#include "game/arena/GrassPainter.h"
#include "game/arena/ShaderInteractor.h"
#include "game/scenes/GrassContent.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Draws one patch of grass on either path and reduces each frame to a mask of green pixels, so
// that two frames can be compared by overlap. The window and its GL context serve the whole suite,
// while a renderer lives for a single Draw.
class GlComputeGrassPathsTest : public testing_support::SceneFixture {
protected:
    static void SetUpTestSuite() {
        engine::WindowOptions o;
        o.offscreen = true;
        o.width = 160;
        o.height = 90;
        window_ = engine::Window::Open(o);
    }
    static void TearDownTestSuite() { window_.reset(); }
    void SetUp() override {
        // The skip comes before the base SetUp, and TearDown tests the same pointer, because gtest
        // runs TearDown after a skip as well.
        if (!window_)
            GTEST_SKIP() << "no GL context can be made here";
        SceneFixture::SetUp();
        LoadScene([](engine::Scene&) {});
    }
    void TearDown() override {
        // The environment belongs to the process, so a value left by Draw would reach the tests
        // that run after this one.
        unsetenv("RINGBRAWL_NO_COMPUTE");
        if (window_)
            SceneFixture::TearDown();
    }

    struct Shot {
        bool compute = false;
        std::vector<bool> grass;  // per pixel: green over the blue sky
        int count = 0;
    };

    // A patch of roots in front of the camera, drawn the way the renderer's device allows;
    // `pushAt` is where the interactor stands.
    Shot Draw(bool allowCompute, glm::vec3 pushAt) {
        // Settled before the renderer is created. Allowing compute does not promise it:
        // hasCompute() below tells which path this device really took.
        if (allowCompute)
            unsetenv("RINGBRAWL_NO_COMPUTE");
        else
            setenv("RINGBRAWL_NO_COMPUTE", "1", 1);
        auto renderer = engine::gl::GlRenderer::Create(window_->isGles());
        Shot shot;
        // Without a renderer the shot stays empty: compute false, count 0 and a mask of no pixels.
        if (!renderer)
            return shot;
        shot.compute = engine::ComputeDevice::current()->hasCompute();

        // The components below keep pointers to this mesh and to the local material, so the object
        // has to be inactive again before Draw returns.
        engine::Mesh mesh;
        for (float x = -1.0f; x <= 1.0f; x += 0.2f)
            for (float z = -0.5f; z <= 0.5f; z += 0.2f) {
                mesh.vertices.emplace_back(x, 0.0f, z);
                mesh.uv.emplace_back(1.0f, 0.6f);
            }
        engine::SceneObject& obj = engine::CreateObject("Grass");
        // Inactive while the fields are filled in, so that activation finds the mesh, material and
        // shaders in place; m_Initialized is checked straight after it.
        obj.SetActive(false);
        obj.AddComponent<engine::MeshFilter>()->sharedMesh = &mesh;
        engine::SceneObject& pusher = engine::CreateObject("Pusher");
        pusher.transform().SetPosition(pushAt);
        auto* g = obj.AddComponent<game::GrassComputeScript>();
        g->grassPainter = obj.AddComponent<game::GrassPainter>();
        g->sourceMesh = &mesh;
        engine::Material material("GrassPathsTest");
        material.shader = game::grass::DrawShaderName();
        g->material = &material;
        g->computeShader = game::grass::ComputeShaderAsset();
        g->bladesDrawShader = game::grass::BladesDrawShaderName();
        g->allowedBladesPerVertex = 2;
        g->allowedSegmentsPerBlade = 3;
        g->bottomWidth = 0.3f;
        g->interactor = pusher.AddComponent<game::ShaderInteractor>();
        g->topTint = {0.6f, 0.95f, 0.3f, 1.0f};
        g->bottomTint = {0.2f, 0.5f, 0.2f, 1.0f};
        obj.SetActive(true);
        EXPECT_TRUE(g->m_Initialized);
        // No engine frame is run here, so the script's late step is called by hand before the
        // renderer draws.
        g->LateUpdate();

        renderer->BeginFrame(window_->drawableSize(), 1.0f);
        const glm::vec3 eye{0.0f, 0.7f, -2.2f};
        renderer->SetCamera(glm::lookAtLH(eye, glm::vec3(0, 0.25f, 0), glm::vec3(0, 1, 0)),
                            glm::perspectiveLH_NO(glm::radians(50.0f), 16.0f / 9.0f, 0.1f, 50.0f),
                            eye);
        renderer->FinishScene();
        renderer->EndFrame();
        glm::ivec2 size;
        const std::vector<uint8_t> px = renderer->ReadPixels(&size);
        shot.grass.resize(size_t(size.x * size.y));
        for (size_t i = 0; i < shot.grass.size(); ++i) {
            const int r = px[i * 4], gr = px[i * 4 + 1], b = px[i * 4 + 2];
            // Green must lead both other channels by more than 15. (90, 140, 60) counts as grass,
            // while (90, 100, 60) does not, since 100 is below 90 + 15.
            shot.grass[i] = gr > r + 15 && gr > b + 15;
            shot.count += shot.grass[i];
        }
        obj.SetActive(false);  // frees the buffers before their device goes
        return shot;
    }

    // Pixels green in both over pixels green in either.
    static float Overlap(const Shot& a, const Shot& b) {
        int both = 0, either = 0;
        for (size_t i = 0; i < a.grass.size() && i < b.grass.size(); ++i) {
            both += a.grass[i] && b.grass[i];
            either += a.grass[i] || b.grass[i];
        }
        // 950 shared pixels out of 1000 give 0.95. Two shots with no green at all give 0, so blank
        // pictures never pass as alike and nothing is divided by zero.
        return either ? float(both) / float(either) : 0.0f;
    }

    static std::unique_ptr<engine::Window> window_;
};
std::unique_ptr<engine::Window> GlComputeGrassPathsTest::window_;

}  // namespace

TEST_F(GlComputeGrassPathsTest, BladesWithoutComputeCoverTheKernelsPixelsAndBendTheSameWay) {
    // Thirty units from a patch about one unit across each way, so these two shots stand for
    // unbent grass.
    const glm::vec3 away{0.0f, 0.0f, 30.0f};
    const Shot instanced = Draw(false, away);
    ASSERT_FALSE(instanced.compute);
    EXPECT_GT(instanced.count, 300);
    const Shot compute = Draw(true, away);
    // The instanced shot has been checked by now, so a device without compute still tests its own
    // path before the skip.
    if (!compute.compute)
        GTEST_SKIP() << "no compute here to compare with";
    EXPECT_GT(compute.count, 300);
    EXPECT_GT(Overlap(instanced, compute), 0.9f);

    // A fighter in the middle of the patch pushes the blades aside on both paths alike.
    const glm::vec3 middle{0.0f, 0.0f, 0.0f};
    const Shot pushedInstanced = Draw(false, middle);
    const Shot pushedCompute = Draw(true, middle);
    // Without this check the next one would prove little: if the interactor bent nothing on either
    // path, the two pushed shots would still agree.
    EXPECT_LT(Overlap(pushedInstanced, instanced), 0.9f);
    EXPECT_GT(Overlap(pushedInstanced, pushedCompute), 0.9f);
}
