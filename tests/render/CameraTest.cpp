/*
 * Exercises the camera pieces against a running scene: the target group that averages its members,
 * the brain that picks one live shot and moves the real camera to it, the conversion between world
 * and viewport, and the impulse shake. Every test starts with one camera and brain, an empty group
 * and two bare transforms, then adds its own shots with Shot. Changes to shots and targets show up
 * in the camera only after a frame has run, hence the Frames calls before the checks.
 */
#include "engine/render/Camera.h"

#include "common/SceneFixture.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/CameraTargetGroup.h"
#include "engine/render/ImpulseSource.h"
#include "engine/render/VirtualCamera.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::CameraTargetGroup;
using engine::VirtualCamera;

class CameraTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        LoadScene([this](engine::Scene& s) {
            engine::SceneObject& cam = s.CreateObject("Main Camera");
            // Marks the camera that Camera::main() is expected to return in the viewport test.
            cam.tag = "MainCamera";
            camera = cam.AddComponent<engine::Camera>();
            brain = cam.AddComponent<engine::CameraBrain>();
            group = s.CreateObject("Group").AddComponent<CameraTargetGroup>();
            a = &s.CreateObject("A").transform();
            b = &s.CreateObject("B").transform();
        });
    }
    // Adds a shot to the scene already running, placed before its VirtualCamera exists. The order
    // of calls matters when priorities are equal, since the later shot then wins.
    VirtualCamera* Shot(const char* name, int priority, const glm::vec3& at) {
        engine::SceneObject& o = engine::CreateObject(name);
        o.transform().SetPosition(at);
        auto* v = o.AddComponent<VirtualCamera>();
        v->Priority = priority;
        return v;
    }
    engine::Camera* camera = nullptr;
    engine::CameraBrain* brain = nullptr;
    CameraTargetGroup* group = nullptr;
    engine::Transform* a = nullptr;
    engine::Transform* b = nullptr;
};

TEST_F(CameraTest, TargetGroupAddsRemovesAndWeighsItsMembers) {
    a->SetPosition({0, 0, 0});
    b->SetPosition({4, 0, 0});
    group->AddMember(a, 1.0f, 0.0f);
    group->AddMember(b, 3.0f, 0.5f);
    // If it were counted again, the centre would move to 12 / 5 = 2.4 and the check below would
    // fail.
    group->AddMember(a, 1.0f, 0.0f);  // already there: not listed twice
    ASSERT_EQ(group->targets.size(), 2u);
    // The centre is the weighted mean, (1 * 0 + 3 * 4) / 4 = 3. The radius is the largest distance
    // plus member radius: 3 + 0 for a against 1 + 0.5 for b.
    engine::BoundingSphere s = group->Sphere();
    EXPECT_NEAR(s.center.x, 3.0f, 1e-5f);  // weighted towards b
    EXPECT_NEAR(s.radius, 3.0f, 1e-5f);    // reaches a; b's own sphere ends at 1.5
    engine::Transform* stranger = &engine::CreateObject("Stranger").transform();
    group->RemoveMember(stranger);  // not a member: nothing happens
    EXPECT_EQ(group->targets.size(), 2u);
    group->RemoveMember(a);
    ASSERT_EQ(group->targets.size(), 1u);
    // Indices close up after a removal: b moves from 1 to 0, and -1 stands for not found.
    EXPECT_EQ(group->FindMember(b), 0);
    EXPECT_EQ(group->FindMember(a), -1);
    // A member whose object is destroyed leaves the group instead of dangling.
    engine::Destroy(&b->gameObject());
    // The group drops the destroyed member by the next frame, without a RemoveMember call.
    Frames(1);
    EXPECT_TRUE(group->targets.empty());
    EXPECT_TRUE(group->IsEmpty());
}

TEST_F(CameraTest, BrainTakesTheLiveShotWithTheHighestPriority) {
    VirtualCamera* low = Shot("Low", 10, {0, 5, -10});
    VirtualCamera* high = Shot("High", 20, {10, 5, -10});
    VirtualCamera* mid = Shot("Mid", 15, {-10, 5, -10});
    // Switched off before the first frame, so the highest priority present is not live and mid
    // wins with 15.
    high->gameObject().SetActive(false);
    brain->defaultBlendSeconds = 0.5f;
    Frames(1);
    EXPECT_EQ(brain->activeCamera(), mid);
    EXPECT_NEAR(camera->position().x, -10.0f, 1e-4f);  // the first shot is a cut

    high->gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(brain->activeCamera(), high);
    EXPECT_TRUE(brain->isBlending());
    // One frame into a half-second blend from x = -10 to x = 10, the camera can't have passed the
    // middle yet.
    EXPECT_LT(camera->position().x, 0.0f);  // still near where it came from
    // Longer than the 0.5 s blend, so it has ended and the camera rests on the shot.
    Seconds(0.6f);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_NEAR(camera->position().x, 10.0f, 1e-3f);

    high->SetEnabled(false);  // a disabled shot is not live either
    Frames(1);
    EXPECT_EQ(brain->activeCamera(), mid);
    mid->gameObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(brain->activeCamera(), low);
    engine::Destroy(&low->gameObject());
    Frames(1);
    // With no live shot left the brain reports null instead of holding on to the destroyed one.
    EXPECT_EQ(brain->activeCamera(), nullptr);
}

TEST_F(CameraTest, EqualPrioritiesGoToTheShotMadeLiveLast) {
    VirtualCamera* first = Shot("First", 10, {0, 5, -10});
    VirtualCamera* second = Shot("Second", 10, {5, 5, -10});
    Frames(1);
    // Both became live before the first frame, so creation order alone decides.
    EXPECT_EQ(brain->activeCamera(), second);
    // Off and on again with no frame between still counts as being made live anew, which puts
    // first ahead of second.
    first->gameObject().SetActive(false);
    first->gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(brain->activeCamera(), first);
}

TEST_F(CameraTest, AShotFramesItsGroupFromItsOffset) {
    a->SetPosition({-1, 0, 0});
    b->SetPosition({1, 0, 0});
    group->AddMember(a, 1, 0);
    group->AddMember(b, 1, 0);
    // The position given here doesn't matter: the follow offset from the group's centre replaces
    // it.
    VirtualCamera* v = Shot("Fight", 10, {});
    v->followGroup = group;
    v->followOffset = {0, 3, -4};
    // No smoothing, so a single frame is enough to reach the final position.
    v->damping = 0.0f;
    Frames(1);
    EXPECT_NEAR(camera->position().y, 3.0f, 1e-3f);
    EXPECT_NEAR(camera->position().z, -4.0f, 1e-3f);
    // Looking at the group's centre: it sits mid-screen.
    const glm::vec3 centre = camera->WorldToViewportPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 0.5f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-3f);
    // A wide group pushes the camera back along the offset until it fits.
    a->SetPosition({-20, 0, 0});
    b->SetPosition({20, 0, 0});
    Frames(1);
    // The offset (0, 3, -4) is 5 long, so the camera has to end up more than four times as far
    // away as it asks for.
    EXPECT_GT(glm::length(camera->position()), 5.0f * 4.0f);
    const glm::vec3 edge = camera->WorldToViewportPoint({20, 0, 0});
    // Right of the middle but inside the screen: the outermost member is in view.
    EXPECT_GT(edge.x, 0.5f);
    EXPECT_LT(edge.x, 1.0f);
}

TEST_F(CameraTest, AShotLetsGoOfDestroyedTargets) {
    VirtualCamera* v = Shot("Final", 10, {0, 2, -5});
    v->Follow = a;
    v->LookAt = b;
    v->followGroup = group;
    // A frame with all three targets alive comes first, so the shot has already used them when
    // they are destroyed.
    Frames(1);
    engine::Destroy(&a->gameObject());
    engine::Destroy(&b->gameObject());
    engine::Destroy(&group->gameObject());
    Frames(2);
    // The shot clears its own pointers; left as they were, they would refer to freed objects on
    // the next update.
    EXPECT_EQ(v->Follow, nullptr);
    EXPECT_EQ(v->LookAt, nullptr);
    EXPECT_EQ(v->followGroup, nullptr);
}

TEST_F(CameraTest, ViewportPointsFollowTheScreenAxes) {
    camera->transform().SetPosition({0, 0, 0});
    struct Case {
        glm::vec3 world;
        glm::vec3 viewport;
    };
    // Half the vertical field of view is 30 degrees. At depth 10 the half height is 10 * tan(30) =
    // 5.77, so one unit sideways shifts x by 0.087 divided by the aspect; at depth 5 one unit down
    // gives y = 0.5 - 0.173 = 0.327. The third value is depth in world units.
    const Case cases[] = {
        {{0, 0, 10}, {0.5f, 0.5f, 10}},
        {{1, 0, 10},
         {0.5f + 0.5f / (10 * std::tan(glm::radians(30.0f)) * engine::Screen::aspect()), 0.5f, 10}},
        {{0, -1, 5}, {0.5f, 0.5f - 0.5f / (5 * std::tan(glm::radians(30.0f))), 5}},
    };
    for (const Case& c : cases) {
        const glm::vec3 v = camera->WorldToViewportPoint(c.world);
        EXPECT_NEAR(v.x, c.viewport.x, 1e-4f);
        EXPECT_NEAR(v.y, c.viewport.y, 1e-4f);
        EXPECT_NEAR(v.z, c.viewport.z, 1e-4f);
        // Feeding the result back in must return the starting point, which works only because z
        // carries the depth.
        const glm::vec3 back = camera->ViewportToWorldPoint(v);
        EXPECT_NEAR(glm::distance(back, c.world), 0.0f, 1e-3f);
    }
    EXPECT_EQ(engine::Camera::main(), camera);

    // The projection is kept between calls: it must follow the camera's parent, its lens
    // and the screen. A point seen before each change is seen elsewhere after it.
    const glm::vec2 screen = engine::Screen::size;
    engine::SceneObject& rig = engine::CreateObject("Rig");
    camera->transform().SetParent(&rig.transform());
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"rig moves",
         [&] {
             // Only the parent moves. The camera's local transform stays the same, so a cache
             // keyed on that alone would miss it.
             rig.transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
         }},
        {"rig turns",
         [&] {
             rig.transform().Rotate({0, 5, 0});
         }},
        {"lens widens", [&] { camera->fieldOfView = 90.0f; }},
        {"screen turns upright",
         [&] {
             engine::Screen::size = {engine::Screen::size.y, engine::Screen::size.x};
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // The changes pile up: each case starts from the state the previous one left, and this
        // call fills the cache just before the next change.
        const glm::vec3 before = camera->WorldToViewportPoint({1, 0, 10});
        c.change();
        // Built from the matrices after the change, as an independent answer to compare the cached
        // path with.
        const glm::mat4 fresh = camera->projectionMatrix() * camera->viewMatrix();
        const glm::vec4 clip = fresh * glm::vec4(1, 0, 10, 1);
        const glm::vec3 now = camera->WorldToViewportPoint({1, 0, 10});
        EXPECT_NE(now, before);
        // Dividing by w gives -1 to 1 across the screen, and * 0.5 + 0.5 maps that to 0 to 1, with
        // 0 landing on 0.5.
        EXPECT_FLOAT_EQ(now.x, clip.x / clip.w * 0.5f + 0.5f);
        EXPECT_FLOAT_EQ(now.y, clip.y / clip.w * 0.5f + 0.5f);
        // Depth is measured along the view direction, not as the straight distance to the point.
        EXPECT_FLOAT_EQ(now.z,
                        glm::dot(glm::vec3(1, 0, 10) - camera->position(), camera->forward()));
    }
    engine::Screen::size = screen;
}

TEST_F(CameraTest, AnImpulseShakesTheLiveCameraByItsGainThenSettles) {
    VirtualCamera* v = Shot("Shot", 10, {0, 2, -5});
    auto* source = v->gameObject().AddComponent<engine::ImpulseSource>();
    Frames(1);
    // The resting position that every later distance is measured from, taken once the camera has
    // cut to the shot.
    const glm::vec3 still = camera->position();
    float weak = 0.0f, strong = 0.0f;
    for (float gain : {1.0f, 5.0f}) {
        source->impulseDefinition.amplitudeGain = gain;
        source->GenerateImpulse();
        float peak = 0.0f;
        // The shake swings back and forth, so the largest offset over ten frames is compared, not
        // the offset at one moment.
        for (int i = 0; i < 10; ++i) {
            Frames(1);
            peak = std::max(peak, glm::distance(camera->position(), still));
        }
        (gain == 1.0f ? weak : strong) = peak;
        // Long enough for the shake to die out, so the stronger run starts from rest and isn't
        // added to the weaker one.
        Seconds(0.5f);
        EXPECT_NEAR(glm::distance(camera->position(), still), 0.0f, 1e-5f);
    }
    EXPECT_GT(weak, 0.0f);
    // The gain is five times as large; asking for only three leaves room for peaks that fall
    // between frames.
    EXPECT_GT(strong, 3.0f * weak);
}

}  // namespace
