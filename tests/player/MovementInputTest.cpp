/*
 * Measures how stick input becomes walking, turning, falling and an animator value, using real
 * collision in a minimal scene. Every test calls Build first, which replaces the scene and
 * refreshes the shared pointers, then sets the stick or fields and steps frames. Expected numbers
 * follow from a speed of 4 units per second, with the stick read along the camera's flattened
 * axes.
 */
#include "game/player/MovementInput.h"

#include "common/SceneFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/render/Camera.h"
#include "game/content/BrawlerClips.h"

#include <glm/geometric.hpp>

namespace {

// A flat floor, a camera and a walking player: what locomotion needs and nothing more.
class MovementInputTest : public testing_support::SceneFixture {
protected:
    game::MovementInput* input = nullptr;
    engine::Animator* anim = nullptr;
    engine::SceneObject* cameraObject = nullptr;

    /// `cameraEuler`: the camera's rotation in degrees; `floor` false: nothing to stand on.
    void Build(glm::vec3 cameraEuler, bool floor = true) {
        LoadScene([&](engine::Scene& s) {
            if (floor) {
                engine::SceneObject& ground = s.CreateObject("Ground");
                // The box is 1 unit thick, so centring it at -0.5 puts its top at y = 0, the
                // height the landing test expects the player to stand at.
                ground.transform().SetLocalPosition({0.0f, -0.5f, 0.0f});
                ground.AddComponent<engine::BoxCollider>()->size = {100.0f, 1.0f, 100.0f};
            }
            cameraObject = &s.CreateObject("Camera");
            cameraObject->tag = "MainCamera";
            cameraObject->transform().SetEulerAngles(cameraEuler);
            cameraObject->AddComponent<engine::Camera>();
            engine::SceneObject& player = s.CreateObject("Player");
            auto* mover = player.AddComponent<engine::CharacterMover>();
            mover->center = {0.0f, 1.0f, 0.0f};
            anim = player.AddComponent<engine::Animator>(&game::brawler::PlayerController());
            input = player.AddComponent<game::MovementInput>();
            input->movementSpeed = 4.0f;
        });
        Frames(10);  // settle on the floor
    }
    glm::vec3 Position() const { return input->transform().position(); }
};

TEST_F(MovementInputTest, StickMovesRelativeToTheCameraAboveTheDeadZone) {
    struct Case {
        const char* what;
        glm::vec3 cameraEuler;
        glm::vec2 stick;
        float acceleration;
        glm::vec3 travelPerSecond;  // expected, flattened
    };
    // Travel is speed times deflection: 4 * 0.5 = 2 for the half stick. A 30 degree pitch costs no
    // speed because the camera's forward is flattened, while a camera looking straight down has no
    // flat forward left and gives no travel.
    const Case cases[] = {
        {"full forward", {30.0f, 0.0f, 0.0f}, {0.0f, 1.0f}, 1.0f, {0.0f, 0.0f, 4.0f}},
        {"camera turned right", {30.0f, 90.0f, 0.0f}, {0.0f, 1.0f}, 1.0f, {4.0f, 0.0f, 0.0f}},
        {"half deflection", {0.0f, 0.0f, 0.0f}, {0.5f, 0.0f}, 1.0f, {2.0f, 0.0f, 0.0f}},
        {"inside the dead zone", {0.0f, 0.0f, 0.0f}, {0.3f, 0.0f}, 1.0f, {0.0f, 0.0f, 0.0f}},
        {"no acceleration", {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f}, 0.0f, {0.0f, 0.0f, 0.0f}},
        {"camera straight down", {90.0f, 0.0f, 0.0f}, {0.0f, 1.0f}, 1.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.cameraEuler);
        // Set after Build, since each case gets a new input component.
        input->acceleration = c.acceleration;
        const glm::vec3 start = Position();
        input->OnMove(c.stick);
        Seconds(1.0f);
        glm::vec3 travel = Position() - start;
        travel.y = 0.0f;
        EXPECT_NEAR(glm::distance(travel, c.travelPerSecond), 0.0f, 0.1f);
        // The animator gets the squared stick length, so 0.5 gives 0.25. It is still fed when the
        // player stands still: 0.3 inside the dead zone gives 0.09.
        const float m = glm::dot(c.stick, c.stick);
        EXPECT_NEAR(anim->GetFloat("InputMagnitude"), m * c.acceleration, 0.02f);
    }
}

TEST_F(MovementInputTest, TurnsTenPercentOfTheRemainingAnglePerFrame) {
    Build({0.0f, 0.0f, 0.0f});
    input->OnMove({1.0f, 0.0f});  // to the right: a 90 degree turn
    Frames(1);
    // A tenth of 90 is 9 degrees. The next frame adds a tenth of the remaining 81, so 9 + 8.1 =
    // 17.1.
    EXPECT_NEAR(input->transform().eulerAngles().y, 9.0f, 0.5f);
    Frames(1);
    EXPECT_NEAR(input->transform().eulerAngles().y, 17.1f, 0.5f);

    input->blockRotationPlayer = true;
    const float yaw = input->transform().eulerAngles().y;
    Frames(10);
    EXPECT_FLOAT_EQ(input->transform().eulerAngles().y, yaw);
}

TEST_F(MovementInputTest, ReleaseStopsAtOnceAndTheAnimationFloatDecays) {
    Build({0.0f, 0.0f, 0.0f});
    input->OnMove({0.0f, 1.0f});
    Seconds(0.5f);
    input->OnMove({0.0f, 0.0f});
    // Taken after the release but before a frame runs, so even one frame of coasting would show.
    const glm::vec3 at = Position();
    const float before = anim->GetFloat("InputMagnitude");
    Frames(1);
    EXPECT_NEAR(glm::distance(Position(), at), 0.0f, 1e-3f);
    const float after = anim->GetFloat("InputMagnitude");
    EXPECT_LT(after, before);
    EXPECT_GT(after, 0.0f);  // damped, not cut

    // Disabling skips the damping and zeroes the value at once, with no frame in between.
    input->SetEnabled(false);
    EXPECT_FLOAT_EQ(anim->GetFloat("InputMagnitude"), 0.0f);
}

TEST_F(MovementInputTest, FallSpeedGrowsPerFrameAndEndsOnLanding) {
    Build({0.0f, 0.0f, 0.0f}, false);
    // Build has already run ten frames without a floor, so the fall speed they built up is cleared
    // before counting.
    input->verticalVel = 0.0f;
    Frames(10);
    EXPECT_FLOAT_EQ(input->verticalVel, -10.0f);
    // Speed drops by 1 per frame, reaching -10 after ten. The step scales it by 0.2 and the frame
    // time, about -0.033 units at 60 frames per second.
    EXPECT_NEAR(input->moveVector.y, -10.0f * 0.2f * engine::Time::deltaTime, 1e-5f);

    // Dropped from a height onto a floor, it lands and stands with no fall speed left.
    Build({0.0f, 0.0f, 0.0f});
    input->transform().SetPosition({0.0f, 2.0f, 0.0f});
    // Frame n of the fall drops about n / 300 units, so 2 units take around 35 frames. The rest is
    // time to stand.
    Frames(120);
    EXPECT_NEAR(Position().y, 0.0f, 0.05f);
    EXPECT_TRUE(input->isGrounded);
    EXPECT_FLOAT_EQ(input->verticalVel, 0.0f);
}

}  // namespace
