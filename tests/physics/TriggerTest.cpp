#include "physics/PhysicsFixture.h"

#include <glm/gtx/quaternion.hpp>

#include <iterator>
#include <string>
#include <vector>

namespace {

using testing_support::PhysicsFixture;

struct TriggerLog : engine::Component {
    std::vector<std::string> events;
    void OnTriggerEnter(engine::Collider& other) override {
        events.push_back("enter " + other.gameObject().name);
    }
    void OnTriggerStay(engine::Collider& other) override {
        events.push_back("stay " + other.gameObject().name);
    }
    int Count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
};

class TriggerTest : public PhysicsFixture {};

TEST_F(TriggerTest, EnterOnceThenStayOncePerStep) {
    auto& volume = Box("Volume", {0, 1, 0}, {2, 2, 2});
    volume.isTrigger = true;
    auto* log = volume.gameObject().AddComponent<TriggerLog>();
    auto& enemy = Mover("Enemy", {-5, 0, 0});
    enemy.gameObject().tag = "Enemy";
    auto* enemyLog = enemy.gameObject().AddComponent<TriggerLog>();
    Box("Post", {0.5f, 1, 0.8f}, {0.2f, 1, 0.2f});  // static geometry inside: never reported

    Steps(3);
    EXPECT_TRUE(log->events.empty());

    enemy.Move({5, 0, 0});  // into the volume (it passes through triggers)
    EXPECT_NEAR(enemy.transform().position().x, 0.0f, 1e-3f);
    Steps(4);
    EXPECT_EQ(log->events,
              (std::vector<std::string>{"enter Enemy", "stay Enemy", "stay Enemy", "stay Enemy"}));
    // The entering side hears of it too.
    EXPECT_EQ(enemyLog->Count("enter Volume"), 1);
    EXPECT_EQ(enemyLog->Count("stay Volume"), 3);

    // Leaving and coming back is a new entry; a disabled collider leaves at once.
    enemy.Move({-5, 0, 0});
    Steps(2);
    enemy.Move({5, 0, 0});
    Steps(1);
    EXPECT_EQ(log->Count("enter Enemy"), 2);
    enemy.SetEnabled(false);
    Steps(2);
    enemy.SetEnabled(true);
    Steps(1);
    EXPECT_EQ(log->Count("enter Enemy"), 3);
}

// Neither side moving for a while must not freeze the answer: a change of either is seen on
// the next step. The ball sits by the trigger's top corner, so their bounds meet throughout
// and only the shapes decide.
TEST_F(TriggerTest, AStillPairFollowsAChangeOfEitherSide) {
    auto& volume = Box("Volume", {0, 1, 0}, {2, 2, 2});
    volume.isTrigger = true;
    auto* log = volume.gameObject().AddComponent<TriggerLog>();
    auto& ball = Object("Ball", {1.03f, 2.03f, 0});
    ball.AddComponent<engine::SphereCollider>()->radius = 0.1f;
    ball.AddComponent<engine::RigidBody>()->SetUseGravity(false);
    Steps(3);
    ASSERT_EQ(log->events, (std::vector<std::string>{"enter Ball", "stay Ball", "stay Ball"}));

    using Apply = void (*)(engine::BoxCollider&, engine::SceneObject&);
    const struct {
        const char* what;
        Apply apply;
        bool inside;
    } changes[] = {
        {"ball off the corner",
         [](auto&, auto& b) {
             b.transform().SetPosition({1.09f, 2.09f, 0});
         },
         false},
        {"ball back",
         [](auto&, auto& b) {
             b.transform().SetPosition({1.03f, 2.03f, 0});
         },
         true},
        {"trigger turns",
         [](auto& v, auto&) {
             v.transform().SetRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
         },
         false},
        {"trigger turns back",
         [](auto& v, auto&) { v.transform().SetRotation(glm::quat(1, 0, 0, 0)); }, true},
        {"trigger shrinks",
         [](auto& v, auto&) {
             v.size = {1.8f, 2, 2};
         },
         false},
    };
    for (const auto& c : changes) {
        c.apply(volume, ball);
        log->events.clear();
        Steps(2);
        EXPECT_EQ(log->events.size(), c.inside ? 2u : 0u) << c.what;
    }
}

TEST_F(TriggerTest, EachColliderEntersOnItsOwn) {
    auto& volume = Box("Volume", {0, 0, 0}, {4, 4, 4});
    volume.isTrigger = true;
    auto* log = volume.gameObject().AddComponent<TriggerLog>();
    auto& a = Object("BodyA", {-1, 0, 0});
    a.AddComponent<engine::SphereCollider>();
    a.AddComponent<engine::RigidBody>()->SetUseGravity(false);
    auto& b = Object("BodyB", {1, 0, 0});
    b.AddComponent<engine::RigidBody>()->SetUseGravity(false);
    b.AddComponent<engine::SphereCollider>();  // collider after the body: same thing
    Steps(2);
    EXPECT_EQ(log->Count("enter BodyA"), 1);
    EXPECT_EQ(log->Count("enter BodyB"), 1);
    EXPECT_EQ(log->Count("stay BodyA"), 1);
    EXPECT_EQ(log->Count("stay BodyB"), 1);
}

TEST_F(TriggerTest, AListenerMayDestroyWhatItTouches) {
    auto& volume = Box("Volume", {0, 0, 0}, {4, 4, 4});
    volume.isTrigger = true;
    struct Destroyer : engine::Component {
        int calls = 0;
        void OnTriggerEnter(engine::Collider& other) override {
            ++calls;
            engine::Destroy(&other.gameObject());
            other.gameObject().SetActive(false);
        }
    };
    auto* destroyer = volume.gameObject().AddComponent<Destroyer>();
    for (int i = 0; i < 3; ++i)
        Object("Body", {0, 0, 0})
            .AddComponent<engine::SphereCollider>()
            ->gameObject()
            .AddComponent<engine::RigidBody>()
            ->SetUseGravity(false);
    Steps(3);
    EXPECT_EQ(destroyer->calls, 3);
    EXPECT_EQ(world().objectCount(), 1);
}

TEST_F(TriggerTest, ReportsWhatItsShapeMeetsOnATableOfPlacements) {
    // A 3 x 1 x 3 volume on the floor (its edges rounded by a 0.04 margin, as the narrow
    // phase sees every box) and still bodies about it: inside, across a face, an edge of a
    // turned box in, a sphere just clear of the rounded corner.
    auto& volume = Box("Volume", {0, 0.5f, 0}, {3, 1, 3});
    volume.isTrigger = true;
    auto* log = volume.gameObject().AddComponent<TriggerLog>();
    struct Case {
        const char* name;
        engine::ShapeKind kind;
        glm::vec3 at;
        glm::quat turn;
        glm::vec3 size;  // box: size; sphere: (radius); capsule: (radius, height)
        bool inside;
    };
    const glm::vec3 limb = glm::normalize(glm::vec3(-0.0434f, 0.6264f, 0.7783f));
    // 0.155 out along the diagonal from the rounded corner's centre: within 0.1 of the sharp
    // corner (0.069 out), not of the rounded one (0.04 out).
    const glm::vec3 corner =
        glm::vec3(1.46f, 0.96f, 1.46f) + glm::normalize(glm::vec3(1.0f)) * 0.155f;
    const Case cases[] = {
        // A limb lying wholly inside.
        {"Limb",
         engine::ShapeKind::Capsule,
         {-0.0525f, 0.5108f, -0.0349f},
         glm::rotation(glm::vec3(0, 1, 0), limb),
         {0.084f, 0.42f, 0},
         true},
        {"Across", engine::ShapeKind::Sphere, {1.6f, 0.5f, 0}, {1, 0, 0, 0}, {0.2f, 0, 0}, true},
        {"Clear", engine::ShapeKind::Sphere, {1.75f, 0.5f, 0}, {1, 0, 0, 0}, {0.2f, 0, 0}, false},
        // Within a sharp corner's reach, not the rounded one's.
        {"Corner", engine::ShapeKind::Sphere, corner, {1, 0, 0, 0}, {0.1f, 0, 0}, false},
        {"EdgeIn",
         engine::ShapeKind::Box,
         {1.5f + 0.2f * glm::sqrt(2.0f) - 0.05f, 0.5f, 0},
         glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)),
         glm::vec3(0.4f),
         true},
        {"EndIn",
         engine::ShapeKind::Capsule,
         {1.95f, 0.5f, 0},
         glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)),
         {0.1f, 1.0f, 0},
         true},
    };
    std::vector<TriggerLog*> logs;
    for (const Case& c : cases) {
        auto& o = Object(c.name, c.at);
        o.transform().SetRotation(c.turn);
        if (c.kind == engine::ShapeKind::Box) {
            o.AddComponent<engine::BoxCollider>()->size = c.size;
        } else if (c.kind == engine::ShapeKind::Sphere) {
            o.AddComponent<engine::SphereCollider>()->radius = c.size.x;
        } else {
            auto* capsule = o.AddComponent<engine::CapsuleCollider>();
            capsule->radius = c.size.x;
            capsule->height = c.size.y;
        }
        o.AddComponent<engine::RigidBody>()->SetKinematic(true);
        logs.push_back(o.AddComponent<TriggerLog>());
    }
    Steps(2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string name = cases[i].name;
        EXPECT_EQ(log->Count("enter " + name), cases[i].inside ? 1 : 0);
        EXPECT_EQ(log->Count("stay " + name), cases[i].inside ? 1 : 0);
        EXPECT_EQ(logs[i]->Count("enter Volume"), cases[i].inside ? 1 : 0);
    }
}

}  // namespace
