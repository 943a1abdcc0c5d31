#include "game/arena/EnemyScript.h"

#include "arena/ArenaFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/CameraTargetGroup.h"
#include "player/FightFixture.h"

namespace {

class EnemyScriptTest : public testing_support::ArenaFixture {
protected:
    /// Level `level` with the default roster, started, enemies scaled (0.1 s in). The
    /// director's turns are left out: each test hands out its own.
    void Start(int level) {
        Build(level);
        director->StartAI();
        director->StopAllRoutines();
        Seconds(0.2f);
    }
    /// Keeps the player `gap` units beside the enemy, so it can never back away.
    void Shadow(game::EnemyScript* e, float gap, float seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f + 0.5f); ++f) {
            combat->transform().SetPosition(e->transform().position() + glm::vec3{gap, 0, 0});
            Frames(1);
        }
    }
    game::EnemyScript* Enemy(int i) { return Slot(i); }
};

TEST_F(EnemyScriptTest, HealthAndDamageScaleWithTheLevel) {
    struct Case {
        int level;
        float health, damage;
    };
    for (const Case& c : {Case{1, 3.0f, 1.2f}, {3, 9.0f, 1.6f}, {10, 30.0f, 3.0f}}) {
        SCOPED_TRACE(c.level);
        Start(c.level);
        EXPECT_FLOAT_EQ(Enemy(0)->health, c.health);
        EXPECT_FLOAT_EQ(Enemy(0)->totalHealth, c.health);
        EXPECT_FLOAT_EQ(Enemy(0)->damage, c.damage);
    }
}

TEST_F(EnemyScriptTest, HitStunsKnocksBackAndLeavesItStanding) {
    Start(3);
    game::EnemyScript* e = Enemy(0);
    detection->currentTarget = e;
    e->isLockedTarget = true;
    int damaged = 0;
    e->OnDamage.AddListener([&](game::EnemyScript* who) { damaged += who == e ? 1 : 0; });
    const glm::vec3 before = e->transform().position();
    const glm::vec3 back = -e->transform().forward();

    combat->OnHit.Invoke(Enemy(1));  // names another enemy: nothing happens here
    EXPECT_FLOAT_EQ(e->health, 9.0f);
    combat->OnHit.Invoke(e);
    EXPECT_FLOAT_EQ(e->health, 8.0f);
    EXPECT_EQ(damaged, 1);
    EXPECT_TRUE(e->isStunned);
    EXPECT_FALSE(e->isLockedTarget);
    EXPECT_EQ(detection->currentTarget, nullptr);

    Seconds(0.35f);  // 0.1 s delay + 0.2 s slide
    const glm::vec3 moved = e->transform().position() - before;
    EXPECT_NEAR(glm::dot(moved, back), 2.0f, 1e-3f);
    Seconds(0.2f);
    EXPECT_FALSE(e->isStunned);
    // The hit stopped its circling; nothing restarts it before its next retreat.
    for (int f = 0; f < 60 * 5; ++f) {
        Frames(1);
        if (e->isPreparingAttack)
            e->HitEvent();
        ASSERT_FALSE(e->isMoving && !e->isPreparingAttack && !e->isRetreating) << "frame " << f;
    }
}

TEST_F(EnemyScriptTest, DummyIsNotKnockedBack) {
    Build(1);
    director->EnemyPunch.build = [](engine::SceneObject& root) { BuildEnemy(root, true); };
    director->StartAI();
    Seconds(0.2f);
    game::EnemyScript* dummy = Enemy(0);
    const glm::vec3 before = dummy->transform().position();
    combat->OnHit.Invoke(dummy);
    Seconds(1.0f);
    EXPECT_EQ(dummy->transform().position(), before);
    EXPECT_FLOAT_EQ(dummy->health, 2.0f);
}

TEST_F(EnemyScriptTest, FinalBlowKillsOutrightAndDeathFreesTheSlot) {
    Start(10);
    combat->LastHit = true;
    combat->OnHit.Invoke(Enemy(0));
    EXPECT_FLOAT_EQ(Enemy(0)->health, 0.0f);
    EXPECT_FALSE(Enemy(0)->enabled());
    EXPECT_FALSE(director->allEnemies[0].enemyAvailability);
    EXPECT_EQ(director->AliveEnemyCount(), director->TotalEnemyOnstart - 1);
    EXPECT_TRUE(combat->LastHit);  // not the last enemy: no launch, nothing clears it
}

TEST_F(EnemyScriptTest, TurnWindsUpChargesStrikesAndHurtsThePlayer) {
    Start(1);
    game::EnemyScript* e = Enemy(0);
    health->HitPoints = 10.0f;
    int hurt = 0;
    combat->OnDmage.AddListener([&] { ++hurt; });
    const glm::vec3 start = e->transform().position();
    e->SetAttack();
    Seconds(0.15f);  // wind-up: the cue plays, it holds still
    EXPECT_TRUE(e->isPreparingAttack);
    EXPECT_TRUE(e->counterParticle->isPlaying());
    EXPECT_LT(glm::distance(e->transform().position(), start), 0.05f);
    Seconds(0.3f);
    EXPECT_GT(e->GetComponent<engine::Animator>()->GetFloat("InputMagnitude"), 0.5f);
    Seconds(0.45f);  // 5 units a second from 5 units out: within 2 after 0.6 s of charge
    EXPECT_LT(glm::length(e->transform().position()), 2.0f);
    EXPECT_FALSE(e->isMoving);
    EXPECT_TRUE(e->isPreparingAttack);  // until the strike lands
    Seconds(0.5f);                      // the 1-unit lunge
    e->HitEvent();
    EXPECT_EQ(hurt, 1);
    EXPECT_FLOAT_EQ(health->HitPoints, 10.0f - e->damage);
    EXPECT_FALSE(e->isPreparingAttack);
    EXPECT_FALSE(e->counterParticle->isPlaying());
    EXPECT_EQ(e->counterParticle->particleCount(), 0);
}

TEST_F(EnemyScriptTest, StrikeMissesACounteringOrDistantPlayer) {
    Start(1);
    game::EnemyScript* e = Enemy(0);
    int hurt = 0;
    combat->OnDmage.AddListener([&] { ++hurt; });
    e->SetAttack();
    e->HitEvent();  // 5 units away
    combat->transform().SetPosition(e->transform().position() + glm::vec3{1.0f, 0, 0});
    combat->isCountering = true;
    e->SetAttack();
    e->HitEvent();
    EXPECT_EQ(hurt, 0);
    EXPECT_FALSE(e->isPreparingAttack);
}

TEST_F(EnemyScriptTest, LastEnemyIsLaunchedAsARagdoll) {
    withGround = false;  // the body drops freely until it is launched
    roster.NPC_Spawn = "2";
    roster.NPC_Type = "1";
    Start(1);
    hitManager->LastHitMeter->SetFillAmount(1.0f);
    hitManager->LastHitCurrentUpgrade = 50;
    engine::CameraTargetGroup* group = director->targetGroup;
    game::EnemyScript* first = Enemy(0);
    game::EnemyScript* last = Enemy(1);

    first->health = 0.5f;
    combat->OnHit.Invoke(first);  // one still alive: an ordinary death
    EXPECT_TRUE(first->rb->isKinematic());
    EXPECT_GE(group->FindMember(&combat->transform()), 0);

    combat->LastHit = true;
    combat->OnHit.Invoke(last);
    EXPECT_FALSE(last->enabled());
    EXPECT_FALSE(last->rb->isKinematic());
    EXPECT_TRUE(last->rb->useGravity());
    EXPECT_FALSE(last->GetComponent<engine::Animator>()->enabled());
    EXPECT_EQ(group->FindMember(&combat->transform()), -1);
    const int member = group->FindMember(&last->rb->transform());
    ASSERT_GE(member, 0);
    EXPECT_FLOAT_EQ(group->targets[static_cast<size_t>(member)].weight, 10.0f);
    EXPECT_FLOAT_EQ(group->targets[static_cast<size_t>(member)].radius, 1.0f);
    const glm::vec3 body = last->rb->transform().position();
    EXPECT_EQ(director->Floors->position(), glm::vec3(body.x, 0.0f, body.z));

    Seconds(0.9f);
    const float falling = last->rb->velocity().y;
    EXPECT_LT(falling, 0.0f);  // dropping as a ragdoll, not launched yet
    Seconds(0.2f);
    // 45000 N over one 0.02 s step on 20 kg: 45 units a second more, less 0.2 s of gravity.
    EXPECT_NEAR(last->rb->velocity().y - falling, 45.0f - 9.81f * 0.2f, 1.0f);
    EXPECT_TRUE(combat->LastHit);
    Seconds(3.0f);
    EXPECT_FALSE(combat->LastHit);
}

TEST_F(EnemyScriptTest, CounterCancelsTheTurn) {
    Start(1);
    game::EnemyScript* e = Enemy(0);
    e->SetAttack();
    EXPECT_TRUE(e->isPreparingAttack);
    EXPECT_FALSE(e->isWaiting);
    Seconds(0.3f);
    EXPECT_TRUE(e->isMoving);  // charging
    combat->OnCounterAttack.Invoke(e);
    EXPECT_FALSE(e->isPreparingAttack);
    EXPECT_FALSE(e->isMoving);
}

TEST_F(EnemyScriptTest, LungeLocksTheTarget) {
    Start(1);
    game::EnemyScript* e = Enemy(0);
    e->SetAttack();
    Seconds(0.3f);
    combat->OnTrajectory.Invoke(e);
    EXPECT_TRUE(e->isLockedTarget);
    EXPECT_FALSE(e->isPreparingAttack);
    EXPECT_FALSE(e->isMoving);
    Seconds(3.0f);  // every routine was stopped: it stays put
    EXPECT_FALSE(e->isMoving);
    EXPECT_FALSE(e->isPreparingAttack);
}

TEST_F(EnemyScriptTest, BlockedRetreatEndsFiveSecondsAfterItWasOrdered) {
    Start(1);
    game::EnemyScript* e = Enemy(0);
    e->SetRetreat();
    Shadow(e, 1.0f, 1.3f);
    EXPECT_FALSE(e->isRetreating);
    Shadow(e, 1.0f, 0.2f);
    EXPECT_TRUE(e->isRetreating);
    EXPECT_TRUE(e->isMoving);
    Shadow(e, 1.0f, 3.4f);  // 4.9 s after the order
    EXPECT_TRUE(e->isRetreating);
    Shadow(e, 1.0f, 0.2f);
    EXPECT_FALSE(e->isRetreating);
    EXPECT_TRUE(e->isWaiting);
}

TEST_F(EnemyScriptTest, LaunchForceFollowsMeterAndUpgrade) {
    struct Case {
        float fill, upgrade, force;
    };
    const Case cases[] = {{1.0f, 50.0f, 45000.0f},
                          {0.0f, 50.0f, 30000.0f},
                          {1.0f, 100.0f, 60000.0f},
                          {1.0f, 1.0f, 30300.0f},
                          {0.5f, 100.0f, 45000.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(game::EnemyScript::LaunchForce(c.fill, c.upgrade), c.force);
}

}  // namespace

namespace {

class DeadEnemyTest : public EnemyScriptTest {};

TEST_F(DeadEnemyTest, ABodyIgnoresBlowsLungesAndCounters) {
    Start(1);
    game::EnemyScript* body = Enemy(0);
    body->Death();
    const float bodyHealth = body->health;
    const glm::vec3 bodyAt = body->transform().position();
    combat->OnTrajectory.Invoke(body);
    combat->OnCounterAttack.Invoke(body);
    combat->OnHit.Invoke(body);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(body->health, bodyHealth);
    EXPECT_FALSE(body->isLockedTarget);
    EXPECT_FALSE(body->isStunned);
    EXPECT_EQ(body->transform().position(), bodyAt);
    // Another enemy still lives: nothing may run the final-blow launch on the body.
    EXPECT_TRUE(body->rb->isKinematic());
}

}  // namespace

namespace {

// The real game scene, the fight started from the menu and the HUD pressed as a player does.
class EnemyFightTest : public testing_support::FightFixture {};

TEST_F(EnemyFightTest, AnEnemyLungedAtWhileBackingAwayStillEndsItsRetreatAndAttacksAgain) {
    Open(1);
    StartFight();
    KillAllBut({0});
    game::EnemyScript* e = Enemy(0);
    combat->transform().SetPosition(e->transform().position() - glm::vec3{1.5f, 0.0f, 0.0f});
    Frames(1);
    e->SetRetreat();  // what the director does when its strike is over
    Seconds(1.6f);
    ASSERT_TRUE(e->isRetreating);
    Press(game::hud::kAttackButton);
    ASSERT_EQ(combat->lockedTarget, e);
    Seconds(5.0f - 1.6f);
    EXPECT_FALSE(e->IsRetreating());
    bool attacked = false;
    for (int f = 0; f < 60 * 12 && !attacked; ++f) {
        Frames(1);
        attacked = e->isPreparingAttack;
    }
    EXPECT_TRUE(attacked);
}

TEST_F(EnemyFightTest, ALungeInTheFirstTenthOfASecondKeepsTheLevelScaling) {
    Open(2);
    Seconds(1.2f);
    Press(game::menu::kPlayButton);
    Press(game::hud::kAttackButton);  // the enemies spawned a frame or two ago
    game::EnemyScript* e = combat->lockedTarget;
    ASSERT_NE(e, nullptr);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(e->totalHealth, 6.0f);
    EXPECT_FLOAT_EQ(e->damage, 1.4f);
    EXPECT_FLOAT_EQ(e->health, 5.0f);  // one blow landed
    for (int i = 1; i < 3; ++i)
        EXPECT_FLOAT_EQ(Enemy(i)->totalHealth, 6.0f) << i;
}

TEST_F(EnemyFightTest, AStoredLevelBelowOneStartsLevelOne) {
    for (int stored : {-5, 0}) {
        SCOPED_TRACE(stored);
        Open(stored);
        StartFight();
        Seconds(0.2f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(Enemy(i)->health, 3.0f);
            EXPECT_FLOAT_EQ(Enemy(i)->damage, 1.2f);
        }
    }
}

}  // namespace

namespace {

// Fighters stay on the ground inside the ring however they are pushed.
class ArenaBoundsTest : public EnemyFightTest {
protected:
    // The ring of the game scene: radius 8 about the origin, the ground at 0.
    static bool Inside(const glm::vec3& p) {
        return glm::length(glm::vec2{p.x, p.z}) <= 8.01f && p.y >= -0.01f;
    }
    void ExpectAllInside(int frame) {
        EXPECT_TRUE(Inside(combat->transform().position())) << "player, frame " << frame;
        for (const game::EnemyStruct& s : director->allEnemies) {
            if (s.enemyScript->IsAlive()) {
                EXPECT_TRUE(Inside(s.enemyScript->transform().position()))
                    << "enemy, frame " << frame;
            }
        }
    }
};

TEST_F(ArenaBoundsTest, BlowsDriveAnEnemyOnlyUpToTheWall) {
    Open(10);  // 30 health: many blows, each a 2-unit knock-back
    StartFight();
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    KillAllBut({0});
    game::EnemyScript* e = Enemy(0);
    for (int blow = 0; blow < 12; ++blow) {
        Press(game::hud::kAttackButton);
        for (int f = 0; f < 60; ++f) {
            Frames(1);
            ExpectAllInside(blow * 60 + f);
        }
    }
    EXPECT_LT(e->health, e->totalHealth - 8.0f);
    const float fromCentre =
        glm::length(glm::vec2{e->transform().position().x, e->transform().position().z});
    EXPECT_GT(fromCentre, 6.0f);  // it did reach the wall
}

TEST_F(ArenaBoundsTest, TheStickCannotWalkThePlayerOutAndAFallEndsOnTheFloor) {
    Open(1);
    StartFight();
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    KillAllBut({0});
    HoldStick({-1.0f, 0.0f});
    for (int f = 0; f < 60 * 6; ++f) {
        Frames(1);
        ExpectAllInside(f);
    }
    ReleaseStick();
    // Below the floor: put back on it. Above it: falls back down.
    combat->transform().SetPosition({0.0f, -3.0f, 0.0f});
    Enemy(0)->transform().SetPosition({3.0f, 2.0f, 0.0f});
    Frames(1);
    EXPECT_GE(combat->transform().position().y, -0.01f);
    Seconds(1.0f);
    EXPECT_NEAR(combat->transform().position().y, 0.0f, 0.05f);
    EXPECT_NEAR(Enemy(0)->transform().position().y, 0.0f, 0.05f);
}

}  // namespace
