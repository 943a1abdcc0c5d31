/*
 * Plays short scripted fights and checks how CombatScript answers button presses, blows,
 * knock-outs, pauses and the last enemy's fall. A test usually calls Begin, thins out the enemies
 * with KillAllBut, presses HUD buttons, lets time run with Frames or Seconds and then reads the
 * state of the player, the enemies and the HUD. A press starts an attack whose blow lands later,
 * so checks right after Press see the start and checks after Seconds see the result. Seconds
 * counts real time, so at a time scale of 0.5 the game's own clock moves half as far. Several
 * tests set EnemyWait to 1000 seconds to keep the director's attack turns out of the way.
 */
#include "game/player/CombatScript.h"

#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/ImpulseSource.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIContainer.h"
#include "game/player/EnemyDetection.h"
#include "game/player/MovementInput.h"
#include "game/progression/LevelComplete.h"
#include "player/FightFixture.h"

#include <glm/geometric.hpp>

namespace {

using game::hud::kAttackButton;
using game::hud::kCounterButton;
using game::hud::kDeclineButton;

class CombatScriptTest : public testing_support::FightFixture {
protected:
    // What the listeners have seen since the last Begin: lunges started, counters made, and the
    // enemy of the latest counter.
    int trajectories = 0;
    int counters = 0;
    game::EnemyScript* countered = nullptr;

    void Begin(int level = 1) {
        // Some tests call Begin more than once, so the counts have to start from zero for each
        // fight.
        trajectories = counters = 0;
        countered = nullptr;
        Open(level);
        StartFight();
        Seconds(0.2f);  // the enemies' level scaling
        combat->OnTrajectory.AddListener([this](game::EnemyScript*) { ++trajectories; });
        combat->OnCounterAttack.AddListener([this](game::EnemyScript* e) {
            ++counters;
            countered = e;
        });
    }
    /// Enemy `i` alone, `distance` in front of the player, winding up its attack.
    game::EnemyScript* WindingUpAt(int i, float distance) {
        // With one enemy left, a counter has a single possible target, and the test knows which
        // one it must be.
        KillAllBut({i});
        game::EnemyScript* e = Enemy(i);
        e->transform().SetPosition(combat->transform().position() +
                                   glm::vec3{0.0f, 0.0f, distance});
        e->PrepareAttack(true);
        // One frame runs before the caller gets control, so the wind-up is under way when the
        // button is pressed.
        Frames(1);
        return e;
    }
};

TEST_F(CombatScriptTest, CounterLungesFromAfarAndDodgesUpClose) {
    struct Case {
        float distance;
        const char* firstTrigger;
    };
    // The two distances lie on either side of 2 units: from 2.5 the counter is a lunge, from 1.5
    // it is a dodge followed by the strike.
    for (const Case c : {Case{2.5f, "AirKick2"}, Case{1.5f, "Dodge"}}) {
        SCOPED_TRACE(c.distance);
        Begin();
        game::EnemyScript* e = WindingUpAt(0, c.distance);
        // Both are read before the press, because the counter moves the player and the checks
        // below need the starting point and facing.
        const glm::vec3 start = combat->transform().position();
        const glm::vec3 enemyForward = e->transform().forward();
        Press(kCounterButton);
        EXPECT_EQ(counters, 1);
        EXPECT_EQ(countered, e);
        EXPECT_FALSE(e->isPreparingAttack);  // the turn is cancelled
        EXPECT_EQ(combat->lastTrigger(), c.firstTrigger);
        if (c.distance > 2.0f) {
            EXPECT_TRUE(combat->isAttackingEnemy);
            EXPECT_EQ(trajectories, 1);
            Seconds(0.7f);  // the slide ends 0.95 short of where the enemy stood
            // From 2.5 units the slide covers 2.5 - 0.95 = 1.55 units along z.
            EXPECT_NEAR(glm::distance(combat->transform().position(),
                                      start + glm::vec3{0.0f, 0.0f, c.distance - 0.95f}),
                        0.0f, 0.05f);
        } else {
            // Up close the strike comes in two stages. At first the player is countering and no
            // lunge has been counted; 0.22 seconds in, the dodge is over, AirKick2 is triggered
            // and the lunge is counted.
            EXPECT_TRUE(combat->isCountering);
            EXPECT_EQ(trajectories, 0);
            Seconds(0.15f);
            // One unit along the enemy's facing, then the strike.
            EXPECT_EQ(combat->lastTrigger(), "Dodge");
            EXPECT_NEAR(glm::distance(combat->transform().position(), start + enemyForward), 0.0f,
                        0.1f);
            Seconds(0.07f);
            EXPECT_EQ(combat->lastTrigger(), "AirKick2");
            EXPECT_FALSE(combat->isCountering);
            EXPECT_EQ(trajectories, 1);
        }
    }
}

TEST_F(CombatScriptTest, CounterNeedsAnEnemyWindingUp) {
    Begin();
    // No enemy is winding up, so the press must leave the player free: no counter event, no
    // attack, no dodge.
    Press(kCounterButton);
    EXPECT_EQ(counters, 0);
    EXPECT_FALSE(combat->isAttackingEnemy);
    EXPECT_FALSE(combat->isCountering);
}

TEST_F(CombatScriptTest, DefenceBoosterTurnsTheAttackButtonIntoACounter) {
    Begin();
    // With the booster on, the attack button does the counter's work while an enemy is winding up.
    hits->DefenseBoost = true;
    game::EnemyScript* e = WindingUpAt(0, 2.5f);
    Press(kAttackButton);
    EXPECT_EQ(counters, 1);
    EXPECT_EQ(countered, e);
}

TEST_F(CombatScriptTest, AttacksRotateAndPressesWhileBusyAreDropped) {
    Begin(3);  // four enemies of 9 health: none falls in five blows
    // There are four attacks in the rotation. The fifth entry repeats the first to show that it
    // wraps around.
    const char* expected[] = {"AirKick2", "AirPunch", "AirKick3", "AirKick", "AirKick2"};
    for (const char* trigger : expected) {
        SCOPED_TRACE(trigger);
        Press(kAttackButton);
        EXPECT_EQ(combat->lastTrigger(), trigger);
        EXPECT_TRUE(combat->isAttackingEnemy);
        const int before = trajectories;
        Press(kAttackButton);  // busy: ignored, not queued
        EXPECT_EQ(trajectories, before);
        // Waits just past the cooldown. If the second press had been queued, it would start now
        // and the player would still be busy on the next line.
        Seconds(combat->attackCooldown + 0.1f);
        EXPECT_FALSE(combat->isAttackingEnemy);
    }
    // Ten presses were made and five lunges counted, one for each accepted press.
    EXPECT_EQ(trajectories, 5);
    EXPECT_GE(combat->impulseSource->impulseDefinition.amplitudeGain, 3.0f);
}

TEST_F(CombatScriptTest, WithNoEnemyAliveTheAttackIsAGroundPunch) {
    Begin();
    KillAllBut({});
    // A marker value. Attacks on an enemy raise the gain to 3 or more, so finding 1.25 at the end
    // shows that the ground punch left the camera impulse alone.
    combat->impulseSource->impulseDefinition.amplitudeGain = 1.25f;
    combat->OnAttack();  // the results screen now covers the HUD
    EXPECT_EQ(combat->lastTrigger(), "GroundPunch");
    EXPECT_TRUE(combat->isAttackingEnemy);
    Seconds(0.25f);
    EXPECT_FALSE(combat->isAttackingEnemy);
    // The extra second gives a late lunge or combo hit time to show up before both are checked to
    // be zero.
    Seconds(1.0f);
    EXPECT_EQ(trajectories, 0);
    EXPECT_EQ(hits->ComboCounter, 0);
    EXPECT_FLOAT_EQ(combat->impulseSource->impulseDefinition.amplitudeGain, 1.25f);
}

TEST_F(CombatScriptTest, ComboCountsLandedHitsAndAQuickSecondHitIsCritical) {
    Begin(3);
    Press(kAttackButton);
    Seconds(0.9f);  // the blow lands
    game::EnemyScript* first = combat->lockedTarget;
    EXPECT_FLOAT_EQ(first->health, first->totalHealth - 1.0f);
    EXPECT_EQ(hits->ComboCounter, 1);
    EXPECT_TRUE(hits->CriticalTime);
    Press(kAttackButton);  // within a second of the first hit
    Seconds(0.9f);
    game::EnemyScript* second = combat->lockedTarget;
    // The next attack picks another enemy, so the 2 points of critical damage are measured on one
    // that was at full health.
    EXPECT_NE(second, first);
    EXPECT_FLOAT_EQ(second->health, second->totalHealth - 2.0f);
    // The first hit adds 1 and the critical one 2, which makes 3 from two blows.
    EXPECT_EQ(hits->ComboCounter, 3);  // the critical hit adds two
    EXPECT_EQ(hits->MaxCombo, 3);
}

TEST_F(CombatScriptTest, DamageGivesTheStickBackAfterHalfASecondMidAttack) {
    Begin(3);
    // Stretches the attack to two seconds. The stick comes back about 0.65 seconds in, while the
    // player is still attacking, so the two states can be told apart.
    combat->attackCooldown = 2.0f;
    int flashes = 0;
    combat->OnDmage.AddListener([&] { ++flashes; });
    Press(kAttackButton);
    Seconds(0.1f);
    combat->DamageEvent(0.5f);
    EXPECT_EQ(combat->lastTrigger(), "Hit");
    EXPECT_EQ(flashes, 1);
    EXPECT_FALSE(combat->movementInput->enabled());
    Seconds(0.55f);
    EXPECT_TRUE(combat->movementInput->enabled());
    EXPECT_TRUE(combat->isAttackingEnemy);
}

TEST_F(CombatScriptTest, FinalBlowSlowsTimeForTwoRealSecondsThenSwitchesCameras) {
    Begin();
    KillAllBut({2});
    game::EnemyScript* last = Enemy(2);
    // One point of health on the one enemy left makes the next blow the final one, which selects
    // Special1 and the slow motion.
    last->health = 1.0f;
    Press(kAttackButton);
    EXPECT_EQ(combat->lastTrigger(), "Special1");
    EXPECT_TRUE(combat->LastHit);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.5f);
    ASSERT_NE(combat->lastHitCamera, nullptr);
    EXPECT_TRUE(combat->lastHitCamera->activeSelf());
    // The height before the body is thrown, for comparison at the end.
    const float startY = last->rb->transform().position().y;

    Seconds(1.9f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.5f);
    EXPECT_TRUE(combat->isAttackingEnemy);  // 1.5 s of busy time at half speed
    EXPECT_LE(last->health, 0.0f);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_FALSE(combat->lastHitCamera->activeSelf());
    EXPECT_FALSE(director->cam->gameObject().activeSelf());
    EXPECT_TRUE(director->camAfterLast->gameObject().activeSelf());
    EXPECT_FALSE(hits->AttackButton->activeSelf());
    EXPECT_FALSE(hits->DefenseButton->activeSelf());
    // The slow motion ended after 2 real seconds, which were 1 second of game time. With the 0.1
    // seconds since then, 1.1 of the 1.5 busy seconds have passed. The 0.6 seconds below bring it
    // to 1.7, and the player is free.
    EXPECT_TRUE(combat->isAttackingEnemy);
    Seconds(0.6f);
    EXPECT_FALSE(combat->isAttackingEnemy);

    // The body was launched upwards a game second after it fell.
    float highest = startY;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        // Keeps the highest point over the 60 frames, since the body may already be falling again
        // at the last one.
        highest = std::max(highest, last->rb->transform().position().y);
    }
    EXPECT_GT(highest, startY + 1.0f);
}

TEST_F(CombatScriptTest, SpecialAttackSpendsTheMeterOnlyWhenItStrikes) {
    Begin(3);
    // Ten combo calls fill the meter to 10, which makes the special button usable.
    for (int i = 0; i < 10; ++i)
        hits->OnCombo();
    Seconds(1.1f);
    ASSERT_TRUE(hits->SpecialAttackButton->interactable);
    Press(kAttackButton);
    Press(game::hud::kSpecialAttackButton);  // busy: the press is dropped, the meter kept
    EXPECT_EQ(trajectories, 1);
    EXPECT_FLOAT_EQ(hits->currentFill, 10.0f);
    EXPECT_TRUE(hits->SpecialAttackButton->interactable);
    Seconds(combat->attackCooldown + 0.1f);
    // The player is free again, so this press is accepted. It starts the second lunge, and now the
    // meter drops from 10 to 0.
    Press(game::hud::kSpecialAttackButton);
    EXPECT_EQ(trajectories, 2);
    EXPECT_FLOAT_EQ(hits->currentFill, 0.0f);
    EXPECT_FALSE(hits->SpecialAttackButton->interactable);
}

TEST_F(CombatScriptTest, KnockedOutPlayerIgnoresAttacksButStillCounters) {
    Begin();
    combat->KnockOut();
    EXPECT_TRUE(combat->KO);
    EXPECT_TRUE(director->stopAI);
    EXPECT_EQ(combat->lastTrigger(), "KO");
    game::EnemyScript* e = WindingUpAt(0, 2.5f);
    Press(kAttackButton);
    // The trigger is still "KO", so the attack press started no animation. The counter press below
    // does get through and names the enemy.
    EXPECT_EQ(combat->lastTrigger(), "KO");
    Press(kCounterButton);
    EXPECT_EQ(countered, e);
}

}  // namespace

namespace {

class DeadTargetTest : public CombatScriptTest {};

// The stick on a living enemy once kept the press aimed at the last locked target even after
// it died: every blow landed on the body and counted as a combo hit.
TEST_F(DeadTargetTest, APressWithTheStickOnTheLivingNeverLungesAtTheBody) {
    Begin(1);
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    Press(kAttackButton);  // stick at rest: the director's next enemy, slot 0
    game::EnemyScript* first = combat->lockedTarget;
    ASSERT_EQ(first, Enemy(0));
    game::EnemyScript* living = Enemy(2);
    Seconds(combat->attackCooldown + 0.3f);
    // The stick on another enemy keeps the press on the locked one until it falls.
    while (first->enabled()) {
        HoldStick(StickTowards(living));
        ASSERT_EQ(combat->enemyDetection->currentTarget, living);
        Press(kAttackButton);
        ASSERT_EQ(combat->lockedTarget, first);
        Seconds(combat->attackCooldown + 0.3f);
    }
    // Health at the moment of death. If it is unchanged after the next blow, that blow did not
    // land on the body.
    const float bodyHealth = first->health;
    HoldStick(StickTowards(living));
    ASSERT_EQ(combat->enemyDetection->currentTarget, living);
    const int combo = hits->ComboCounter;
    const int before = trajectories;
    Press(kAttackButton);
    EXPECT_EQ(trajectories, before + 1);
    EXPECT_NE(combat->lockedTarget, first);
    ASSERT_NE(combat->lockedTarget, nullptr);
    EXPECT_TRUE(combat->lockedTarget->enabled());
    Seconds(0.9f);
    EXPECT_FLOAT_EQ(first->health, bodyHealth);
    // The combo grew while the body's health stayed the same, so the blow landed on a living
    // enemy.
    EXPECT_GT(hits->ComboCounter, combo);
    ReleaseStick();
}

}  // namespace

namespace {

TEST_F(CombatScriptTest, AKnockedOutPlayerTakesNoBlowAndGetsOneOffer) {
    Begin();
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    // The revive offer needs a rewarded ad that is ready, so the ads are initialised and loaded
    // before the heavy blow.
    ads->FinishInit(true);
    ads->rewarded.FinishLoad();
    Frames(1);
    combat->DamageEvent(5.0f);
    ASSERT_TRUE(health->SaveMeUI->visible());
    Press(game::hud::kDeclineButton);
    ASSERT_TRUE(combat->KO);
    // The base for showing that the late strike adds no damage.
    const float taken = health->damageTaken();
    // A strike already under way lands after the knock-out.
    game::EnemyScript* e = Enemy(0);
    e->transform().SetPosition(combat->transform().position() + glm::vec3{0.0f, 0.0f, 1.0f});
    // Called directly to land the strike after the knock-out. It must not open a second offer,
    // stop time or hurt the player.
    e->HitEvent();
    Frames(1);
    EXPECT_FALSE(health->SaveMeUI->visible());
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_FLOAT_EQ(health->damageTaken(), taken);
    // The knock-out still leads to game over by itself, so ignoring the late strike has not
    // stalled the ending.
    Seconds(2.2f);
    EXPECT_TRUE(game::LevelComplete::Instance->gameover);
}

TEST_F(CombatScriptTest, AnAttackCutShortByABlowReleasesItsTarget) {
    Begin(3);
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    Press(kAttackButton);
    game::EnemyScript* e = combat->lockedTarget;
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->isLockedTarget);
    Seconds(0.1f);              // before the impact frame
    combat->DamageEvent(0.5f);  // the "Hit" reaction cuts the attack animation short
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(e->health, e->totalHealth);  // the blow was lost
    // The lock must be released although the blow that normally ends the attack did not land.
    // Otherwise the enemy would stay marked as a target.
    EXPECT_FALSE(e->isLockedTarget);
}

TEST_F(CombatScriptTest, ALandedBlowShakesTheCamera) {
    Begin(3);
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    Press(kAttackButton);
    float strongest = 0.0f;
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        // The shake changes from frame to frame, so the strongest offset over 60 frames is kept. A
        // single reading could fall before the impact or after the shake has faded.
        strongest = std::max(strongest, glm::length(engine::CameraBrain::ShakeOffset()));
    }
    EXPECT_GT(strongest, 0.0f);
}

}  // namespace

namespace {

TEST_F(CombatScriptTest, EveryAttackArrivesAtStrikeRangeByItsImpactFrame) {
    Begin(3);  // 9 health: nobody falls in four blows
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    KillAllBut({0});
    game::EnemyScript* e = Enemy(0);
    // A distance cannot be negative, so -1 stands for no hit yet. It is reset before each press,
    // which keeps an earlier blow from passing for the current one.
    float atImpact = -1.0f;
    combat->OnHit.AddListener([&](game::EnemyScript* target) {
        atImpact = glm::distance(combat->transform().position(), target->transform().position());
    });
    // The order has to match the rotation from a fresh fight, because the test cannot choose an
    // attack directly.
    for (const char* trigger : {"AirKick2", "AirPunch", "AirKick3", "AirKick"}) {
        SCOPED_TRACE(trigger);
        // Back to five units out, as the enemies stand at the start.
        combat->transform().SetPosition(e->transform().position() - glm::vec3{5.0f, 0.0f, 0.0f});
        Frames(1);
        atImpact = -1.0f;
        Press(kAttackButton);
        ASSERT_EQ(combat->lastTrigger(), trigger);
        Seconds(combat->attackCooldown + 0.4f);
        ASSERT_GT(atImpact, 0.0f) << "the blow never landed";
        // The distance is taken inside OnHit, so it is the gap at the moment of impact and not
        // where the player ends up afterwards.
        EXPECT_NEAR(atImpact, game::CombatScript::kStrikeDistance, 0.1f);
    }
}

}  // namespace

namespace {

// The pause panel and the revive offer hold the game until they are answered.
class PauseTest : public CombatScriptTest {
protected:
    void Pause() { Press(game::menu::kPauseButton); }
    void Resume() { Press(game::menu::kResumeButton); }
    void OpenOffer() {
        ads->FinishInit(true);
        ads->rewarded.FinishLoad();
        Frames(1);
        combat->DamageEvent(5.0f);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
        // checks still run afterwards.
        ASSERT_TRUE(health->SaveMeUI->visible());
    }
};

TEST_F(PauseTest, APauseDuringTheFinalBlowHoldsUntilResume) {
    Begin();
    KillAllBut({2});
    Enemy(2)->health = 1.0f;
    Press(kAttackButton);
    ASSERT_EQ(combat->lastTrigger(), "Special1");
    // Uses up 0.5 of the slow motion's 2 real seconds before the pause.
    Seconds(0.5f);
    Pause();
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f);
    Seconds(4.0f);  // twice the slow motion's real seconds
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(combat->lastHitCamera->activeSelf());
    EXPECT_TRUE(director->cam->gameObject().activeSelf());
    Resume();
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.5f);  // the slow motion goes on
    // The 4 paused seconds do not count. 0.5 seconds passed before the pause and 1.6 pass here,
    // which makes 2.1 and takes the slow motion past its end.
    Seconds(1.6f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_FALSE(combat->lastHitCamera->activeSelf());
    EXPECT_TRUE(director->camAfterLast->gameObject().activeSelf());
}

TEST_F(PauseTest, ResumingUnderTheReviveOfferKeepsTheGameFrozen) {
    Begin();
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    OpenOffer();
    Pause();
    Resume();
    // Two things hold the game here. Resume lifts the pause's hold, and the offer's own hold keeps
    // the time scale at zero.
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(health->SaveMeUI->visible());
    Seconds(1.0f);
    EXPECT_FALSE(combat->KO);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f);
}

TEST_F(PauseTest, TheFightsControlsTakeNoInputUnderTheOfferOrThePause) {
    Begin();
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    OpenOffer();
    const glm::vec3 at = combat->transform().position();
    // (Where the special button rests the offer's own NO THANKS lies on top.)
    for (const char* control : {kAttackButton, kCounterButton}) {
        SCOPED_TRACE(control);
        // The handlers are called directly as well as through the buttons, so the check does not
        // rest on the offer's panel blocking the taps.
        combat->OnAttack();  // what the button's wiring calls, should a tap get through
        combat->OnCounter();
        combat->OnSpecialAttack();
        Press(control);
    }
    HoldStick({1.0f, 0.0f});
    EXPECT_EQ(trajectories, 0);
    EXPECT_FALSE(combat->isAttackingEnemy);
    EXPECT_EQ(combat->movementInput->moveAxis, glm::vec2(0.0f));
    ReleaseStick();
    Press(kDeclineButton);
    ASSERT_TRUE(combat->KO);

    // A fresh fight, paused.
    Begin();
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    Pause();
    // Input given during the pause must be dropped, not kept for later. After Resume the lunge
    // count and the stick's axis are still zero.
    combat->OnAttack();
    HoldStick({1.0f, 0.0f});
    Resume();
    EXPECT_EQ(trajectories, 0);
    EXPECT_EQ(combat->movementInput->moveAxis, glm::vec2(0.0f));
    // The position was taken in the first fight. Both fights start the player at the same spot, so
    // equality shows there was no movement here.
    EXPECT_EQ(combat->transform().position(), at);
    ReleaseStick();
}

TEST_F(PauseTest, TheOffersCountdownShowsTheTimeLeft) {
    Begin();
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    OpenOffer();
    engine::SceneObject& countdown = health->SaveMeSlider->gameObject();
    engine::SceneObject* fill = countdown.FindInChildren("Fill");
    ASSERT_NE(fill, nullptr);
    // Time is frozen under the offer, so the countdown has to run on real seconds. 2.5 of 5 leaves
    // half, and the slider's value and the visible fill must agree on it.
    Seconds(2.5f);  // of the offer's five real seconds
    EXPECT_NEAR(health->SaveMeSlider->value(), 0.5f, 0.05f);
    EXPECT_NEAR(fill->GetComponent<engine::ui::Image>()->fillAmount(), 0.5f, 0.05f);
}

}  // namespace

namespace {

TEST_F(CombatScriptTest, AnAttackPressedRightAfterAHitStillLands) {
    Begin(3);
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    combat->DamageEvent(0.5f);
    // Here the attack starts after the hit, the reverse of an attack cut short by one. The hit
    // reaction already in progress must not swallow the new blow.
    Press(kAttackButton);  // the very next frame
    game::EnemyScript* e = combat->lockedTarget;
    ASSERT_NE(e, nullptr);
    Seconds(0.9f);
    EXPECT_LT(e->health, e->totalHealth);
    EXPECT_FALSE(e->isLockedTarget);
}

TEST_F(CombatScriptTest, AFinalBlowCutShortLeavesTheFightGoingOn) {
    Begin();
    director->EnemyWait = engine::WaitForSeconds{1000.0f};
    KillAllBut({2});
    game::EnemyScript* last = Enemy(2);
    last->health = 1.0f;
    Press(kAttackButton);
    ASSERT_EQ(combat->lastTrigger(), "Special1");
    Frames(2);
    combat->DamageEvent(0.5f);  // the hit reaction cuts the final blow short
    // Longer than the 2 real seconds of slow motion, so whatever its end would switch has had time
    // to happen. Since the enemy lived, the buttons and the fight camera must still be active.
    Seconds(3.0f);
    EXPECT_TRUE(last->IsAlive());
    EXPECT_FALSE(last->isLockedTarget);
    EXPECT_FALSE(combat->LastHit);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_TRUE(hits->AttackButton->activeSelf());  // the player can still finish it
    EXPECT_TRUE(director->cam->gameObject().activeSelf());
    // The enemy still has its 1 point of health and is still the last one, so the press starts the
    // final blow again, and this time nothing interrupts it.
    Press(kAttackButton);
    EXPECT_EQ(combat->lastTrigger(), "Special1");
    Seconds(2.5f);
    EXPECT_FALSE(last->IsAlive());
}

}  // namespace
