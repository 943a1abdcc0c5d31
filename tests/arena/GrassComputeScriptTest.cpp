/*
 * Checks how the grass component sets up, runs and releases its GPU work without needing a GPU. A
 * fake compute device keeps buffer bytes in memory and records dispatches and draws, so a test can
 * read back what the component uploaded and which shader values it sent. Tests build a field
 * through one fixture helper, step frames, then compare the component's state with the device's
 * records. The device has to be installed before a field is activated, because activation is when
 * the buffers are created.
 */
#include "game/arena/GrassComputeScript.h"

#include "common/SceneFixture.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "game/arena/GrassPainter.h"
#include "game/arena/ShaderInteractor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using game::GrassComputeScript;

namespace {

// Buffers in memory; dispatches and draws recorded, nothing computed.
class FakeComputeDevice : public engine::ComputeDevice {
public:
    struct Buffer {
        std::vector<uint8_t> bytes;
        engine::ComputeBufferType type;
        uint32_t counter = 0;
        int counterWrites = 0;
    };
    // The values are a copy taken at the moment of the dispatch. Values set in later frames don't
    // alter earlier records, which lets a test compare _Time between two dispatches.
    struct DispatchCall {
        glm::uvec3 groups;
        engine::ShaderValues values;
    };
    std::map<uint64_t, Buffer> buffers;
    std::vector<DispatchCall> dispatches;
    std::vector<engine::Bounds> draws;
    // Handles start at 1 and are not reused after a delete, so a stale handle makes at() throw
    // instead of reaching a newer buffer.
    uint64_t next = 1;
    bool compute = true;
    struct InstancedDraw {
        std::string shader;
        int vertices, instances;
    };
    std::vector<InstancedDraw> instanced;

    bool hasCompute() const override { return compute; }

    uint64_t CreateBuffer(const engine::ComputeBuffer& b) override {
        // Bytes and counter both start at zero, so a test that wants to see a reset has to make
        // them dirty first.
        buffers[next] = {std::vector<uint8_t>(b.sizeBytes()), b.type()};
        return next++;
    }
    void DeleteBuffer(uint64_t h) override { buffers.erase(h); }
    // Copies to the start of the buffer; bytes must not exceed the size given at creation.
    void WriteBuffer(uint64_t h, const void* data, size_t bytes) override {
        std::memcpy(buffers.at(h).bytes.data(), data, bytes);
    }
    bool ReadBuffer(uint64_t h, void* out, size_t bytes) override {
        std::memcpy(out, buffers.at(h).bytes.data(), bytes);
        return true;
    }
    void SetCounter(uint64_t h, uint32_t v) override {
        buffers.at(h).counter = v;
        ++buffers.at(h).counterWrites;
    }
    uint32_t ReadCounter(uint64_t h) override { return buffers.at(h).counter; }
    // Leaves buffers and counters as they are, so whatever a test finds in a buffer was written by
    // the component or by the test itself.
    bool Dispatch(const engine::ComputeShader& s, int, glm::uvec3 groups) override {
        dispatches.push_back({groups, s.values()});
        return true;
    }
    void ForgetShader(const engine::ComputeShader&) override {}
    void DrawProceduralIndirect(const engine::Material&, const engine::Bounds& b,
                                const engine::ComputeBuffer&, int, int) override {
        draws.push_back(b);
    }
    void DrawInstanced(const engine::Material& m, const engine::Bounds&, int vertices,
                       int instances, int) override {
        instanced.push_back({m.shader, vertices, instances});
    }
};

class GrassComputeScriptTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::ComputeDevice::Install(&device);
        LoadScene([](engine::Scene&) {});
    }
    // The scene goes first, while the device is still installed, so anything released during scene
    // teardown can still reach it.
    void TearDown() override {
        SceneFixture::TearDown();
        engine::ComputeDevice::Install(nullptr);
    }

    // A field of `n` roots along x, wired while inactive and then switched on.
    GrassComputeScript* MakeField(int n,
                                  const std::function<void(GrassComputeScript&)>& edit = {}) {
        engine::SceneObject& obj = engine::CreateObject("Grass");
        obj.SetActive(false);
        // Root i has x = i and uv.y = i, so a record shows which root it came from. Vertices are
        // appended to the shared mesh: a second field in one test needs a fresh mesh first, or it
        // would also get the first field's roots.
        for (int i = 0; i < n; ++i) {
            mesh.vertices.emplace_back(float(i), 0.0f, 0.0f);
            mesh.normals.emplace_back(0.0f, 1.0f, 0.0f);
            mesh.uv.emplace_back(0.5f, float(i));
            mesh.colors.emplace_back(0.1f, 0.2f, 0.3f, 1.0f);
        }
        obj.AddComponent<engine::MeshFilter>()->sharedMesh = &mesh;
        auto* g = obj.AddComponent<GrassComputeScript>();
        g->grassPainter = obj.AddComponent<game::GrassPainter>();
        g->sourceMesh = &mesh;
        g->material = &material;
        g->computeShader = &shader;
        // Runs after the default wiring and before activation, so an edit can replace or clear any
        // part. Calling an empty std::function would throw, hence the check.
        if (edit)
            edit(*g);
        obj.SetActive(true);
        return g;
    }
    const FakeComputeDevice::Buffer& Stored(const std::unique_ptr<engine::ComputeBuffer>& b) {
        return device.buffers.at(b->handle());
    }

    FakeComputeDevice device;
    // The component is given plain pointers to these, so they live in the fixture and are still
    // there when TearDown takes the scene apart.
    engine::Mesh mesh;
    engine::Material material{"GrassTest"};
    // The expected dispatch sizes follow from the group size of 64: 130 roots need 3 groups, since
    // two cover only 128.
    engine::ComputeShader shader{"GrassTest", "", {{"Main", {64, 1, 1}}}};
};

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A missing name fails
// the test but returns T{}, so the remaining checks still run; a value held as another type makes
// std::get throw.
template <class T>
T ValueOf(const engine::ShaderValues& values, const std::string& name) {
    auto it = values.find(name);
    EXPECT_NE(it, values.end()) << name;
    return it == values.end() ? T{} : std::get<T>(it->second);
}

}  // namespace

// Blades and segments below 1 are raised to 1, and the dispatch size is the roots over 64, rounded
// up: 64 gives 1 and 65 gives 2. A blade of s segments takes 2s - 1 triangles, so 100 roots with 4
// blades of 5 segments need 100 * 4 * 9 = 3600 draw records.
TEST_F(GrassComputeScriptTest, BuffersAreSizedByVerticesBladesAndSegments) {
    struct Case {
        int vertices, blades, segments;
        int usedBlades, usedSegments, dispatch;
    };
    const Case cases[] = {{100, 4, 5, 4, 5, 2}, {1, 0, 0, 1, 1, 1},  {64, -3, 2, 1, 2, 1},
                          {65, 2, 1, 2, 1, 2},  {7, 1, -1, 1, 1, 1}, {200, 3, 3, 3, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertices << " roots, " << c.blades << " blades, "
                                        << c.segments << " segments");
        // Without a fresh mesh the second case would have 101 roots instead of 1.
        mesh = engine::Mesh();
        GrassComputeScript* g = MakeField(c.vertices, [&](GrassComputeScript& s) {
            s.allowedBladesPerVertex = c.blades;
            s.allowedSegmentsPerBlade = c.segments;
        });
        ASSERT_TRUE(g->m_Initialized);
        EXPECT_EQ(g->m_DrawBuffer->count(), c.vertices * c.usedBlades * (2 * c.usedSegments - 1));
        EXPECT_EQ(g->m_DrawBuffer->stride(), 108);
        EXPECT_EQ(g->m_DrawBuffer->type(), engine::ComputeBufferType::Append);
        EXPECT_EQ(Stored(g->m_DrawBuffer).counter, 0u);
        EXPECT_EQ(g->m_SourceVertBuffer->count(), c.vertices);
        // Eleven floats of 4 bytes: position 3, normal 3, uv 2 and colour 3.
        EXPECT_EQ(g->m_SourceVertBuffer->stride(), 44);
        EXPECT_EQ(g->m_ArgsBuffer->count(), 1);
        EXPECT_EQ(g->m_ArgsBuffer->stride(), 16);
        EXPECT_EQ(g->m_DispatchSize, c.dispatch);
        const engine::ComputeShader& cs = *g->m_InstantiatedComputeShader;
        EXPECT_EQ(*cs.Get<int32_t>("_NumSourceVertices"), c.vertices);
        // The shader gets the clamped numbers, not the ones entered, so its limits agree with the
        // size of the draw buffer.
        EXPECT_EQ(*cs.Get<int32_t>("_MaxBladesPerVertex"), c.usedBlades);
        EXPECT_EQ(*cs.Get<int32_t>("_MaxSegmentsPerBlade"), c.usedSegments);
        EXPECT_EQ(cs.GetBuffer(g->m_IdGrassKernel, "_DrawTriangles"), g->m_DrawBuffer.get());
        EXPECT_EQ(g->m_InstantiatedMaterial->GetBuffer("_DrawTriangles"), g->m_DrawBuffer.get());
        engine::Destroy(&g->gameObject());
        Frames(1);
    }
}

// Reads back the uploaded bytes, so the layout of SourceVertex has to match the 44-byte stride.
// Root 2 is the one checked because its x and uv.y are both 2, while root 0 has zeros there. The
// colour's alpha is dropped.
TEST_F(GrassComputeScriptTest, SourceRecordsCarryPositionNormalUvAndColour) {
    GrassComputeScript* g = MakeField(3);
    ASSERT_TRUE(g->m_Initialized);
    std::vector<game::SourceVertex> back(3);
    ASSERT_TRUE(g->m_SourceVertBuffer->GetData(back.data(), back.size() * 44));
    EXPECT_EQ(back[2].position, glm::vec3(2, 0, 0));
    EXPECT_EQ(back[2].normal, glm::vec3(0, 1, 0));
    EXPECT_EQ(back[2].uv, glm::vec2(0.5f, 2.0f));
    EXPECT_EQ(back[2].color, glm::vec3(0.1f, 0.2f, 0.3f));
}

TEST_F(GrassComputeScriptTest, ValuesAreSetOnTheCopiesWithTheCurveRaisedToZero) {
    GrassComputeScript* g = MakeField(4, [](GrassComputeScript& s) {
        s.bladeCurveAmount = -1.5f;
        s.topTint = {0.2f, 0.9f, 0.3f, 1};
    });
    ASSERT_TRUE(g->m_Initialized);
    const engine::ComputeShader& cs = *g->m_InstantiatedComputeShader;
    // Writing to the shared shader or material would carry one field's settings over to every
    // other user of it.
    EXPECT_NE(&cs, &shader);
    EXPECT_EQ(*cs.Get<float>("_BladeCurve"), 0.0f);
    EXPECT_EQ(*cs.Get<float>("_InteractorRadius"), 1.5f);
    EXPECT_EQ(*cs.Get<float>("_MinFadeDist"), 40.0f);
    EXPECT_EQ(*cs.Get<float>("_MaxFadeDist"), 60.0f);
    EXPECT_EQ(*cs.Get<float>("_BladeForward"), 0.38f);
    EXPECT_EQ(shader.values().size(), 0u) << "the shared shader stays untouched";
    EXPECT_EQ(g->m_InstantiatedMaterial->GetColor("_TopTint"), glm::vec4(0.2f, 0.9f, 0.3f, 1));
    EXPECT_EQ(g->m_InstantiatedMaterial->GetColor("_BottomTint"), glm::vec4(0, 0, 1, 1));
    EXPECT_FALSE(material.HasColor("_TopTint"));
}

// Growing the size by two adds one to each half size: 2 becomes 3 along x, and the flat y and z go
// from 0 to 1. The scale then doubles the centre's offset to 4 and the half size to 6 along x, and
// the turn moves both onto z.
TEST_F(GrassComputeScriptTest, BoundsAreTheMeshBoundsGrownByTwoInWorldSpace) {
    // Roots from x 0..4 at y 0: local box centre (2, 0, 0), half size (3, 1, 1) once grown.
    GrassComputeScript* g = MakeField(5, [](GrassComputeScript& s) {
        engine::Transform& t = s.transform();
        t.SetPosition({10, 1, -2});
        t.SetEulerAngles({0, 90, 0});
        t.SetLocalScale({2, 1, 1});
    });
    EXPECT_EQ(g->m_LocalBounds.center, glm::vec3(2, 0, 0));
    EXPECT_EQ(g->m_LocalBounds.extents, glm::vec3(3, 1, 1));
    // Turned a quarter about y, x runs along -z (left-handed): centre (10, 1, -2 - 4).
    EXPECT_NEAR(g->bounds.center.x, 10.0f, 1e-4f);
    EXPECT_NEAR(g->bounds.center.y, 1.0f, 1e-4f);
    EXPECT_NEAR(g->bounds.center.z, -6.0f, 1e-4f);
    EXPECT_NEAR(g->bounds.extents.x, 1.0f, 1e-4f);
    EXPECT_NEAR(g->bounds.extents.y, 1.0f, 1e-4f);
    EXPECT_NEAR(g->bounds.extents.z, 6.0f, 1e-4f);
}

// The interactor's position reaches the kernel with the offset added, (3, 0, 1) + (0, 0.5, 0),
// while the global of the same name holds the bare position.
TEST_F(GrassComputeScriptTest, EachFrameResetsTheArgsDispatchesAndDrawsWithinTheBounds) {
    engine::SceneObject& cam = engine::CreateObject("Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<engine::Camera>();
    cam.transform().SetPosition({0, 5, -10});
    engine::SceneObject& player = engine::CreateObject("Player");
    player.transform().SetPosition({3, 0, 1});
    auto* interactor = player.AddComponent<game::ShaderInteractor>();
    GrassComputeScript* g = MakeField(130, [&](GrassComputeScript& s) {
        s.interactor = interactor;
        s.offset = {0, 0.5f, 0};
    });
    ASSERT_TRUE(g->m_Initialized);
    // Whatever the kernel left in the args and the counter is put back every frame.
    const int32_t dirty[4] = {99, 7, 5, 3};
    // Each of the four numbers differs from its reset value, so a slot left alone would show.
    g->m_ArgsBuffer->SetData(dirty, sizeof(dirty));
    g->m_DrawBuffer->SetCounterValue(12);
    Frames(1);

    int32_t args[4];
    ASSERT_TRUE(g->m_ArgsBuffer->GetData(args, sizeof(args)));
    EXPECT_EQ(std::vector<int32_t>(args, args + 4), (std::vector<int32_t>{0, 1, 0, 0}));
    EXPECT_EQ(Stored(g->m_DrawBuffer).counter, 0u);
    // A single dispatch after one frame also shows that activation alone does not dispatch.
    ASSERT_EQ(device.dispatches.size(), 1u);
    EXPECT_EQ(device.dispatches[0].groups, glm::uvec3(3, 1, 1));
    // This refers into the vector, so it must not be used after the later frames: new dispatches
    // can move the elements.
    const engine::ShaderValues& v = device.dispatches[0].values;
    EXPECT_EQ(ValueOf<glm::vec4>(v, "_PositionMoving"), glm::vec4(3, 0.5f, 1, 0));
    EXPECT_EQ(ValueOf<glm::vec4>(v, "_CameraPositionWS"), glm::vec4(0, 5, -10, 1));
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].center, g->bounds.center);
    EXPECT_EQ(device.draws[0].extents, g->bounds.extents);
    EXPECT_EQ(engine::ShaderGlobals::GetVector("_PositionMoving"), glm::vec4(3, 0, 1, 0));

    Frames(2);
    EXPECT_EQ(device.dispatches.size(), 3u);
    EXPECT_GT(ValueOf<float>(device.dispatches[2].values, "_Time"),
              ValueOf<float>(device.dispatches[0].values, "_Time"));
}

TEST_F(GrassComputeScriptTest, MissingPartsLeaveTheGrassOff) {
    struct Case {
        const char* name;
        std::function<void(GrassComputeScript&)> edit;
        int roots = 4;
    };
    const Case cases[] = {
        {"no painter", [](GrassComputeScript& s) { s.grassPainter = nullptr; }},
        {"no mesh", [](GrassComputeScript& s) { s.sourceMesh = nullptr; }},
        {"no compute shader", [](GrassComputeScript& s) { s.computeShader = nullptr; }},
        {"no material", [](GrassComputeScript& s) { s.material = nullptr; }},
        {"no mesh filter",
         [](GrassComputeScript& s) {
             // The filter component stays and sourceMesh is still set; only the filter's own mesh
             // is taken away.
             s.gameObject().GetComponent<engine::MeshFilter>()->sharedMesh = nullptr;
         }},
        {"no vertices", {}, 0},
        {"no compute", [](GrassComputeScript&) { engine::ComputeDevice::Install(nullptr); }},
    };
    engine::ComputeShader noMain{"NoMain", "", {{"Other", {64, 1, 1}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mesh = engine::Mesh();
        // The "no compute" edit uninstalls the device, so each pass installs it again and the
        // cases don't depend on their order.
        engine::ComputeDevice::Install(&device);
        GrassComputeScript* g = MakeField(c.roots, c.edit);
        EXPECT_FALSE(g->m_Initialized);
        EXPECT_FALSE(g->m_DrawBuffer);
        Frames(1);
        EXPECT_TRUE(device.buffers.empty());
        EXPECT_TRUE(device.draws.empty());
        engine::Destroy(&g->gameObject());
        Frames(1);
    }
    // The loop ends with the device uninstalled. Without this line the check below would pass for
    // lack of a device, not for lack of the kernel.
    engine::ComputeDevice::Install(&device);
    mesh = engine::Mesh();
    GrassComputeScript* g = MakeField(4, [&](GrassComputeScript& s) { s.computeShader = &noMain; });
    EXPECT_FALSE(g->m_Initialized) << "a shader without the kernel Main";
    EXPECT_TRUE(device.buffers.empty());
}

TEST_F(GrassComputeScriptTest, DisableReleasesAndEnableBuildsAgain) {
    GrassComputeScript* g = MakeField(10);
    ASSERT_TRUE(g->m_Initialized);
    // The draw records, the source vertices and the args.
    EXPECT_EQ(device.buffers.size(), 3u);
    g->SetEnabled(false);
    EXPECT_FALSE(g->m_Initialized);
    EXPECT_TRUE(device.buffers.empty());
    EXPECT_FALSE(g->m_InstantiatedComputeShader);
    Frames(1);
    EXPECT_TRUE(device.dispatches.empty());

    g->SetEnabled(true);
    EXPECT_TRUE(g->m_Initialized);
    EXPECT_EQ(device.buffers.size(), 3u);
    // Enabling again while built releases the old resources first.
    g->OnEnable();
    EXPECT_EQ(device.buffers.size(), 3u);
    g->gameObject().SetActive(false);
    EXPECT_TRUE(device.buffers.empty());
}

// No dispatch is made and the fake computes nothing, so the blade data read back here was worked
// out on the CPU. The device still stores buffers when compute is off.
TEST_F(GrassComputeScriptTest, WithoutComputeEveryBladeIsAnInstanceOfTheBladeShader) {
    device.compute = false;
    // Without a blade shader there is nothing to draw with: the grass stays off.
    EXPECT_FALSE(MakeField(3)->m_Initialized);
    mesh = engine::Mesh();
    GrassComputeScript* g = MakeField(3, [](GrassComputeScript& s) {
        s.bladesDrawShader = "Blades";
        s.allowedBladesPerVertex = 2;
        s.allowedSegmentsPerBlade = 3;
        s.topTint = {1, 0, 0, 1};
    });
    ASSERT_TRUE(g->m_Initialized);
    EXPECT_FALSE(g->m_DrawBuffer);
    ASSERT_TRUE(g->m_BladeBuffer);
    EXPECT_EQ(g->m_BladeBuffer->count(), 6);
    EXPECT_EQ(g->m_InstantiatedMaterial->GetColor("_TopTint"), glm::vec4(1, 0, 0, 1));
    std::vector<game::BladeInstance> blades(6);
    ASSERT_TRUE(g->m_BladeBuffer->GetData(blades.data(), blades.size() * sizeof(blades[0])));
    // Root 2's blades: near their root, its height (uv.y) and colour, indexed per root.
    for (int b = 0; b < 2; ++b) {
        // Blades are stored root by root, so with two per root those of root 2 start at index 4.
        const game::BladeInstance& bi = blades[size_t(4 + b)];
        EXPECT_LE(glm::distance(bi.base, glm::vec3(2, 0, 0)), g->bladeRadius + 1e-4f);
        EXPECT_NEAR(bi.blade.y, 2.0f, 2.0f * g->grassRandomHeight + 1e-4f);
        EXPECT_EQ(bi.blade.w, float(b));
        // Packed with red in the lowest byte: 0.1 * 255 = 25.5 rounds up to 0x1A, 0.2 gives 0x33,
        // 0.3 rounds up to 0x4D, and alpha is 0xFF.
        EXPECT_EQ(bi.color, 0xFF4D331Au);
    }

    Frames(1);
    EXPECT_TRUE(device.dispatches.empty());
    ASSERT_FALSE(device.instanced.empty());
    EXPECT_EQ(device.instanced.back().shader, "Blades");
    // Three segments make 5 triangles, so 15 vertices for each blade.
    EXPECT_EQ(device.instanced.back().vertices, 3 * (2 * 3 - 1));
    EXPECT_EQ(device.instanced.back().instances, 6);
}
