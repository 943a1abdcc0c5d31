#include "engine/core/Transform.h"

#include "common/SceneFixture.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, EulerAnglesTurnTheWayThePhoneEngineDoes) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward;
    };
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}},   // yaw right: forward becomes +x
        {{90, 0, 0}, {0, -1, 0}},  // pitch down
        {{0, 0, 90}, {0, 0, 1}},   // roll leaves forward alone
        {{0, 180, 0}, {0, 0, -1}},
        {{45, 90, 0}, {0.7071f, -0.7071f, 0}},  // pitch applied before yaw
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(engine::EulerToQuat(c.euler) * glm::vec3(0, 0, 1), c.forward);
        ExpectNear(engine::EulerToQuat(engine::QuatToEuler(engine::EulerToQuat(c.euler))) *
                       glm::vec3(0, 0, 1),
                   c.forward);
    }
    ExpectNear(engine::EulerToQuat({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});  // roll: z
    ExpectNear(engine::QuatToEuler(engine::EulerToQuat({10, 270, 30})), {10, 270, 30}, 1e-3f);
}

class TransformTree : public testing_support::SceneFixture {};

TEST_F(TransformTree, ChildrenFollowTheirParentsPoseAndKeepTheirsWhenMoved) {
    engine::Scene& s = LoadScene([](engine::Scene&) {});
    auto& parent = s.CreateObject("parent");
    parent.transform().localPosition = {10, 0, 0};
    parent.transform().SetEulerAngles({0, 90, 0});
    parent.transform().localScale = {2, 2, 2};
    auto& child = parent.CreateChild("child");
    child.transform().localPosition = {0, 0, 1};
    ExpectNear(child.transform().position(), {12, 0, 0});
    ExpectNear(child.transform().forward(), {1, 0, 0});
    ExpectNear(child.transform().lossyScale(), {2, 2, 2});
    ExpectNear(
        parent.transform().InverseTransformPoint(parent.transform().TransformPoint({1, 2, 3})),
        {1, 2, 3});

    // Re-parenting keeps the world pose unless told otherwise.
    auto& other = s.CreateObject("other");
    other.transform().localPosition = {0, 5, 0};
    child.transform().SetParent(&other.transform());
    ExpectNear(child.transform().position(), {12, 0, 0});
    ExpectNear(child.transform().forward(), {1, 0, 0});
    ExpectNear(child.transform().lossyScale(), {2, 2, 2});
    EXPECT_EQ(parent.transform().childCount(), 0);
    EXPECT_EQ(child.parentObject(), &other);
    child.transform().SetParent(nullptr, false);
    ExpectNear(child.transform().position(), child.transform().localPosition);
    EXPECT_EQ(s.roots().size(), 3u);

    child.transform().SetPosition({0, 0, 0});
    child.transform().LookAt({0, 0, -5});
    ExpectNear(child.transform().forward(), {0, 0, -1});
}

}  // namespace
