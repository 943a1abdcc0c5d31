/*
 * Checks rotation conventions, parent and child poses, and the world matrices that transforms keep
 * between reads. Expected poses are worked out by hand and compared with a tolerance, while the
 * kept matrices are compared byte by byte with ones rebuilt from local values. The last test runs
 * its changes in sequence on one small tree, so each step starts from the hierarchy and the kept
 * state that the steps before it left.
 */
#include "engine/core/Transform.h"

#include "common/SceneFixture.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <functional>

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
        // The round trip compares directions, not angles: at a pitch of 90 degrees yaw and roll
        // turn about the same line, so different angle triples can describe one rotation.
        ExpectNear(engine::EulerToQuat(engine::QuatToEuler(engine::EulerToQuat(c.euler))) *
                       glm::vec3(0, 0, 1),
                   c.forward);
    }
    ExpectNear(engine::EulerToQuat({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});  // roll: z
    // Here pitch is far from 90 degrees, so the angles themselves can be compared; yaw must come
    // back as 270, not as the equal turn of -90.
    ExpectNear(engine::QuatToEuler(engine::EulerToQuat({10, 270, 30})), {10, 270, 30}, 1e-3f);
}

class TransformTree : public testing_support::SceneFixture {};

TEST_F(TransformTree, ChildrenFollowTheirParentsPoseAndKeepTheirsWhenMoved) {
    engine::Scene& s = LoadScene([](engine::Scene&) {});
    auto& parent = s.CreateObject("parent");
    parent.transform().SetLocalPosition({10, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    auto& child = parent.CreateChild("child");
    child.transform().SetLocalPosition({0, 0, 1});
    // Scale, then turn, then move: (0,0,1) doubles to (0,0,2), yaw 90 makes it (2,0,0), and the
    // parent's position brings it to (12,0,0).
    ExpectNear(child.transform().position(), {12, 0, 0});
    ExpectNear(child.transform().forward(), {1, 0, 0});
    ExpectNear(child.transform().lossyScale(), {2, 2, 2});
    ExpectNear(
        parent.transform().InverseTransformPoint(parent.transform().TransformPoint({1, 2, 3})),
        {1, 2, 3});

    // Re-parenting keeps the world pose unless told otherwise.
    auto& other = s.CreateObject("other");
    other.transform().SetLocalPosition({0, 5, 0});
    child.transform().SetParent(&other.transform());
    ExpectNear(child.transform().position(), {12, 0, 0});
    ExpectNear(child.transform().forward(), {1, 0, 0});
    ExpectNear(child.transform().lossyScale(), {2, 2, 2});
    EXPECT_EQ(parent.transform().childCount(), 0);
    EXPECT_EQ(child.parentObject(), &other);
    // With false the local values stay and are read against no parent, so world and local position
    // agree. The child now counts as a root beside parent and other, which makes three.
    child.transform().SetParent(nullptr, false);
    ExpectNear(child.transform().position(), child.transform().localPosition());
    EXPECT_EQ(s.roots().size(), 3u);

    child.transform().SetPosition({0, 0, 0});
    child.transform().LookAt({0, 0, -5});
    ExpectNear(child.transform().forward(), {0, 0, -1});
}

// The world matrix made from scratch, the way it was before matrices were kept.
glm::mat4 Fresh(const engine::Transform& t) {
    // The same order of operations as the kept matrices is needed here: another grouping could
    // round differently and fail the byte comparison.
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), t.localPosition()) *
                        glm::mat4_cast(t.localRotation()) *
                        glm::scale(glm::mat4(1.0f), t.localScale());
    // Recursion ends at a root; each parent multiplies from the left, so the child's own transform
    // applies to a point first.
    return t.parent() ? Fresh(*t.parent()) * m : m;
}

TEST_F(TransformTree, KeptWorldMatricesFollowEveryChangeAboveThem) {
    engine::Scene& s = LoadScene([](engine::Scene&) {});
    auto& root = s.CreateObject("root");
    auto& mid = root.CreateChild("mid");
    auto& leaf = mid.CreateChild("leaf");
    auto& other = s.CreateObject("other");
    other.transform().SetLocalPosition({0, 3, 0});
    mid.transform().SetLocalPosition({1, 0, 0});
    leaf.transform().SetLocalPosition({0, 0, 2});
    // Null until a step below creates it; the check loop skips it until then.
    engine::SceneObject* late = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"read twice", [] {}},
        {"root moves",
         [&] {
             root.transform().SetLocalPosition(root.transform().localPosition() +
                                               glm::vec3{4, 0, 0});
         }},
        {"root turns",
         [&] {
             root.transform().Rotate({0, 30, 0});
         }},
        {"mid grows",
         [&] {
             mid.transform().SetLocalScale({2, 1, 2});
         }},
        {"leaf set in world",
         [&] {
             leaf.transform().SetPosition({5, 5, 5});
         }},
        {"a child added", [&] { late = &leaf.CreateChild("late"); }},
        {"mid re-parented, world kept", [&] { mid.transform().SetParent(&other.transform()); }},
        {"mid re-parented, local kept",
         [&] { mid.transform().SetParent(&root.transform(), false); }},
        {"mid made a root", [&] { mid.transform().SetParent(nullptr); }},
        {"new parent moves",
         [&] {
             other.transform().SetLocalPosition({0, 3, -1});
         }},
        {"back under a moved parent",
         [&] {
             mid.transform().SetParent(&other.transform(), false);
             other.transform().SetLocalRotation(engine::EulerToQuat({10, 20, 30}));
         }},
        {"mid given its own pose again",
         [&] {
             // Writes back the values just read: if the leaf's matrix keeps its bytes, its version
             // must not move.
             engine::Transform& t = mid.transform();
             t.SetLocalPosition(t.localPosition());
             t.SetLocalRotation(t.localRotation());
             t.SetLocalScale(t.localScale());
         }},
        {"mid's parent turns twice, read alone between",
         [&] {
             other.transform().Rotate({0, 10, 0});
             (void)other.transform().localToWorldMatrix();
             // The read before this asked for the parent alone, while mid and leaf have not been
             // read since the first turn; the second turn must still reach them.
             other.transform().Rotate({0, 10, 0});
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const uint64_t before = leaf.transform().worldVersion();
        const glm::mat4 was = leaf.transform().localToWorldMatrix();
        step.change();
        for (engine::SceneObject* o : {&root, &mid, &leaf, &other, late}) {
            if (!o)
                continue;
            SCOPED_TRACE(o->name);
            // Bit for bit: the kept matrix must be the one made from scratch.
            const glm::mat4 fresh = Fresh(o->transform());
            // memcmp also tells 0.0 from -0.0, which == on floats does not.
            EXPECT_EQ(std::memcmp(&o->transform().localToWorldMatrix(), &fresh, sizeof fresh), 0);
            const glm::mat4 inverse = glm::inverse(fresh);
            EXPECT_EQ(std::memcmp(&o->transform().worldToLocalMatrix(), &inverse, sizeof inverse),
                      0);
        }
        const bool changed = std::memcmp(&was, &leaf.transform().localToWorldMatrix(), 64) != 0;
        // The version has to move exactly when the 64 bytes (16 floats) do: a missed change and a
        // needless bump both fail.
        EXPECT_EQ(leaf.transform().worldVersion() != before, changed);
    }
}

}  // namespace
