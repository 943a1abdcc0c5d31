#include "physics/PhysicsFixture.h"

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

}  // namespace
