// Floors column, trigger relays, spinner and the time-scale keys.
#include "common/SceneFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Input.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/TextLabel.h"
#include "game/arena/CreateFloors.h"
#include "game/arena/DebugRestarter.h"
#include "game/arena/LevelProgress.h"
#include "game/arena/MaterialRandom.h"
#include "game/arena/OnTigger.h"
#include "game/arena/OnTiggerStay.h"
#include "game/arena/PauseOnKey.h"
#include "game/arena/Rotate.h"
#include "game/foundation/SaveSystem.h"

namespace {

class SceneUtilitiesTest : public testing_support::SceneFixture {
protected:
    // Input state is static, so keys held by one test would still be down in the next one without
    // this reset.
    void TearDown() override {
        engine::Input::Reset();
        SceneFixture::TearDown();
    }
};

// The label is the floor's first child, which is where the test looks for it with GetChild(0).
engine::Prefab Floor() {
    return {"Floor", [](engine::SceneObject& root) {
                root.CreateChild("Label").AddComponent<engine::ui::TextLabel>();
            }};
}

// Floor i sits 2 * i above the template and is labelled 1 + 0.2 * i with two decimals: floor 10
// reads X3.00 and floor 19 reads X4.80. A count of 1 creates no copies and leaves just the
// template.
TEST_F(SceneUtilitiesTest, FloorsRiseWithLabelledMultipliers) {
    for (int count : {20, 1}) {
        SCOPED_TRACE(count);
        game::CreateFloors* floors = nullptr;
        LoadScene([&](engine::Scene& scene) {
            engine::SceneObject& column = scene.CreateObject("Floors");
            floors = column.AddComponent<game::CreateFloors>();
            floors->FloorPrefab = Floor();
            // The template serves as floor 0 and is already a child of the column, so the child
            // count equals the number of floors. Its label is left empty.
            floors->FloorTemplate = &engine::Instantiate(Floor(), {3.0f, 0.0f, -1.0f}, {1, 0, 0, 0},
                                                         &column.transform());
            floors->NoOfFloors = count;
        });
        floors->Create();
        ASSERT_EQ(floors->AllFloors.size(), static_cast<size_t>(count));
        EXPECT_EQ(floors->AllFloors[0], &floors->FloorTemplate->transform());
        EXPECT_EQ(floors->transform().childCount(), count);
        for (int i = 1; i < count; ++i) {
            engine::Transform* f = floors->AllFloors[static_cast<size_t>(i)];
            EXPECT_EQ(f->position(), glm::vec3(3.0f, 2.0f * static_cast<float>(i), -1.0f));
            EXPECT_EQ(f->parent(), &floors->transform());
        }
        if (count == 20) {
            auto label = [&](int i) {
                return floors->AllFloors[static_cast<size_t>(i)]
                    ->GetChild(0)
                    ->gameObject()
                    .GetComponent<engine::ui::TextLabel>()
                    ->text;
            };
            EXPECT_EQ(label(0), "");
            EXPECT_EQ(label(1), "X1.20");
            EXPECT_EQ(label(10), "X3.00");
            EXPECT_EQ(label(19), "X4.80");
        }
    }
}

// The first choice is the level modulo the number of materials, 7 % 3 = 1. Each ChangeMat then
// steps to the next one, and index 2 wraps round to 0. Both kinds of renderer have to follow.
TEST_F(SceneUtilitiesTest, MaterialFollowsTheLevelThenCycles) {
    // Saved before the scene loads, so that the level is already there when the components start.
    game::SaveSystem::Save("Level", 7);
    game::MaterialRandom* choice = nullptr;
    engine::MeshRenderer* mesh = nullptr;
    engine::SkinnedMeshRenderer* body = nullptr;
    std::vector<engine::Material*> mats = {engine::Material::Shared("test-a"),
                                           engine::Material::Shared("test-b"),
                                           engine::Material::Shared("test-c")};
    LoadScene([&](engine::Scene& scene) {
        scene.CreateObject("Level").AddComponent<game::LevelProgress>();
        engine::SceneObject& o = scene.CreateObject("Ground");
        mesh = o.AddComponent<engine::MeshRenderer>();
        body = o.AddComponent<engine::SkinnedMeshRenderer>();
        choice = o.AddComponent<game::MaterialRandom>();
        choice->Meshes = {mesh};
        choice->SkinnedMeshRenderers = {body};
        choice->Materials = mats;
    });
    Frames(1);
    EXPECT_EQ(game::MaterialRandom::mat, 1);
    EXPECT_EQ(mesh->sharedMaterial(), mats[1]);
    EXPECT_EQ(body->sharedMaterial(), mats[1]);
    choice->ChangeMat();
    EXPECT_EQ(mesh->sharedMaterial(), mats[2]);
    choice->ChangeMat();
    EXPECT_EQ(choice->CurrentMat, mats[0]);
    EXPECT_EQ(body->sharedMaterial(), mats[0]);

    choice->Materials.clear();  // nothing to choose from: left alone, no hang
    choice->ChangeMat();
    EXPECT_EQ(mesh->sharedMaterial(), mats[0]);
}

// Both relays react only to the enemy's tag and fire a single time, even when the enemy leaves and
// comes back. The crate stands in the volume throughout the enemy's visits, so it also shows that
// an untagged body in there doesn't get in the way.
TEST_F(SceneUtilitiesTest, TriggerRelaysFireOnceForTaggedColliders) {
    game::OnTigger* enter = nullptr;
    game::OnTiggerStay* stay = nullptr;
    engine::SceneObject* enemy = nullptr;
    engine::SceneObject* crate = nullptr;
    LoadScene([&](engine::Scene& scene) {
        engine::SceneObject& volume = scene.CreateObject("Volume");
        volume.AddComponent<engine::BoxCollider>()->isTrigger = true;
        enter = volume.AddComponent<game::OnTigger>();
        stay = volume.AddComponent<game::OnTiggerStay>();
        auto body = [&](const char* name, const char* tag) {
            engine::SceneObject& o = scene.CreateObject(name);
            o.tag = tag;
            // Starts well outside the volume, so nothing touches it until the test moves a body
            // in.
            o.transform().SetPosition({10.0f, 0.0f, 0.0f});
            o.AddComponent<engine::SphereCollider>();
            // Kinematic bodies ignore gravity, so they stay exactly where the test puts them.
            o.AddComponent<engine::RigidBody>()->SetKinematic(true);
            return &o;
        };
        enemy = body("Enemy", "Enemy");
        crate = body("Crate", "Untagged");
    });
    int entered = 0, stayed = 0;
    enter->OnEnter.AddListener([&] { ++entered; });
    stay->OnStay.AddListener([&] { ++stayed; });

    crate->transform().SetPosition({0.0f, 0.0f, 0.0f});
    Seconds(0.5f);
    EXPECT_EQ(entered, 0);
    EXPECT_EQ(stayed, 0);
    // Still the starting value: an untagged collider doesn't advance the stay timer.
    EXPECT_FLOAT_EQ(stay->time, 1.0f);

    for (int visit = 0; visit < 2; ++visit) {
        enemy->transform().SetPosition({0.0f, 0.0f, 0.0f});
        Seconds(0.2f);
        enemy->transform().SetPosition({10.0f, 0.0f, 0.0f});
        Seconds(0.2f);
    }
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(enter->check);
    EXPECT_EQ(stayed, 1);  // the first stay step already passes StayTime
    EXPECT_GT(stay->time, 1.0f);
}

// Half a second at 100 degrees per second gives 50. The tolerance of 2 degrees equals 0.02 seconds
// of turning, which leaves room for frame steps that don't add up to exactly half a second. The x
// angle of 10 shows that the spin starts from the object's own rotation.
TEST_F(SceneUtilitiesTest, RotateSpinsAtAHundredDegreesPerSecond) {
    game::Rotate* spinner = nullptr;
    LoadScene([&](engine::Scene& scene) {
        engine::SceneObject& o = scene.CreateObject("Spinner");
        o.transform().SetEulerAngles({10.0f, 0.0f, 0.0f});
        spinner = o.AddComponent<game::Rotate>();
    });
    Seconds(0.5f);
    EXPECT_NEAR(spinner->angle.y, 50.0f, 2.0f);
    EXPECT_NEAR(spinner->angle.x, 10.0f, 1e-3f);
}

// Last means last in the fixed order 0, 9, 8, 7, not the key pressed last: 7 is set before 9 in
// the final case and still wins with a scale of 1.
TEST_F(SceneUtilitiesTest, TimeScaleKeysTheLastHeldWins) {
    LoadScene(
        [](engine::Scene& scene) { scene.CreateObject("Keys").AddComponent<game::PauseOnKey>(); });
    struct Case {
        std::vector<engine::Key> held;
        float scale;
    };
    using engine::Key;
    const Case cases[] = {{{Key::Digit0}, 0.0f},
                          {{Key::Digit9}, 0.1f},
                          {{Key::Digit8}, 0.5f},
                          {{Key::Digit7}, 1.0f},
                          {{Key::Digit0, Key::Digit8}, 0.5f},
                          {{Key::Digit7, Key::Digit9}, 1.0f}};
    for (const Case& c : cases) {
        // Releases the previous case's keys, which would otherwise still count as held.
        engine::Input::Reset();
        // No key gives 0.3, so a scale that was left unchanged can't pass for a correct one.
        engine::Time::timeScale = 0.3f;
        for (Key k : c.held)
            engine::Input::SetKey(k, true);
        Frames(1);
        EXPECT_FLOAT_EQ(engine::Time::timeScale, c.scale);
    }
}

TEST_F(SceneUtilitiesTest, RestarterReloadsTheActiveScene) {
    // The builder runs again during the reload and writes to these locals, so they have to outlive
    // the frames below.
    int builds = 0;
    game::DebugRestarter* restarter = nullptr;
    LoadScene(
        [&](engine::Scene& scene) {
            ++builds;
            restarter = scene.CreateObject("Restart").AddComponent<game::DebugRestarter>();
        },
        3);
    // The reload is given a few frames to finish. Two builds mean the first load plus one reload,
    // and the index 3 shows that the same scene came back and not the one at index 0.
    restarter->OnRestart();
    Frames(5);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(engine::Engine::Get().scenes().ActiveScene()->buildIndex, 3);
}

}  // namespace
