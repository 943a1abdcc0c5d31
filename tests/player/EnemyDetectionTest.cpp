/*
 * Drives target selection in a started level 1 fight by feeding the stick straight into the
 * movement input and reading back which enemy is held. Stick direction comes from the enemy's
 * position seen through the camera, so a test names an enemy rather than an angle. A frame must
 * run after a stick change before the choice is read.
 */
#include "game/player/EnemyDetection.h"

#include "player/FightFixture.h"

#include <glm/geometric.hpp>

namespace {

class EnemyDetectionTest : public testing_support::FightFixture {
protected:
    game::EnemyDetection* detection = nullptr;
    game::MovementInput* input = nullptr;

    void SetUp() override {
        FightFixture::SetUp();
        Open(1);
        StartFight();
        director->EnemyWait = engine::WaitForSeconds{1000.0f};
        Seconds(0.2f);
        detection = combat->enemyDetection;
        input = combat->movementInput;
    }
};

TEST_F(EnemyDetectionTest, StickPicksTheEnemyItPointsAtAndAMissKeepsIt) {
    game::EnemyScript* e = Enemy(0);
    input->OnMove(StickTowards(e));
    Frames(1);
    EXPECT_FLOAT_EQ(detection->InputMagnitude(), 1.0f);
    EXPECT_EQ(detection->CurrentTarget(), e);
    EXPECT_EQ(detection->oldTarget, e);
    // The marker sits a frame-time fraction of the way towards the enemy.
    const glm::vec3 from = detection->transform().position();
    const float along = glm::distance(detection->Target->position(), from) /
                        glm::distance(e->transform().position(), from);
    // Ten times a 1/60 second frame is about 0.167 of the distance.
    EXPECT_NEAR(along, 10.0f / 60.0f, 0.02f);

    input->OnMove({0.0f, 0.0f});
    Frames(2);
    EXPECT_FLOAT_EQ(detection->InputMagnitude(), 0.0f);
    EXPECT_EQ(detection->CurrentTarget(), e);
}

TEST_F(EnemyDetectionTest, ADeadEnemyNeverBecomesTheTarget) {
    game::EnemyScript* living = Enemy(1);
    // A living target is set first, so a refused pick shows as no change.
    detection->SetCurrentTarget(living);
    game::EnemyScript* dead = Enemy(0);
    dead->health = 0.0f;
    input->OnMove(StickTowards(dead));
    Frames(2);
    EXPECT_EQ(detection->CurrentTarget(), living);
}

TEST_F(EnemyDetectionTest, TheTargetIsClearedWhenThePlayersBlowLandsOnIt) {
    game::EnemyScript* e = Enemy(0);
    input->OnMove(StickTowards(e));
    Frames(1);
    input->OnMove({0.0f, 0.0f});
    ASSERT_EQ(detection->CurrentTarget(), e);
    // Locking and hitting by hand needs no attack animation, and no frame runs before the check.
    combat->lockedTarget = e;
    combat->HitEvent();
    EXPECT_EQ(detection->CurrentTarget(), nullptr);
}

}  // namespace
