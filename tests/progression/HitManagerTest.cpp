/*
 * Follows the combo counter and what hangs on it: hit damage, the critical window, the special
 * attack meter and the final blow meter. Apart from the damage table, which uses a bare object,
 * tests run in the game scene at level 1 without starting the fight, so hits come from direct
 * calls. Values are checked both in the manager's fields and in the HUD widgets, which need time
 * to catch up.
 */
#include "game/progression/HitManager.h"

#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TweenAnimation.h"
#include "engine/ui/UIButton.h"
#include "player/FightFixture.h"

namespace {

class HitManagerTest : public testing_support::FightFixture {
protected:
    void SetUp() override {
        FightFixture::SetUp();
        Open(1);
    }
    /// `n` combo hits, `spacing` seconds apart.
    void Combo(int n, float spacing = 0.0f) {
        for (int i = 0; i < n; ++i) {
            hits->OnCombo();
            if (spacing > 0.0f)
                Seconds(spacing);
        }
    }
};

TEST(HitManager, DamageAndComboIncrementFollowCriticalAndBooster) {
    struct Case {
        bool critical;
        int boost;
        int combo;
        float damage;
        int increment;
    };
    // Damage is 2 times the boost, doubled when critical: 2 * 2 * 2 = 8 in the fifth case. A plain
    // hit adds 1 to the combo; a critical adds 2 at a combo of 9 and 3 from 10.
    const Case cases[] = {
        {false, 1, 0, 2.0f, 1}, {false, 2, 0, 4.0f, 1}, {true, 1, 9, 4.0f, 2},
        {true, 1, 10, 4.0f, 3}, {true, 2, 10, 8.0f, 3}, {false, 1, 12, 2.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.critical << " x" << c.boost << " combo " << c.combo);
        game::HitManager h;
        h.HitDamage = 2.0f;
        h.CriticalDamage = c.critical;
        h.DamageBoost = c.boost;
        h.ComboCounter = c.combo;
        // No case expects 7, so a call that left the increment alone would fail.
        h.ComboIncrement = 7;
        EXPECT_FLOAT_EQ(h.GetHitDamage(), c.damage);
        EXPECT_EQ(h.ComboIncrement, c.increment);
    }
}

TEST_F(HitManagerTest, TenthComboHitReadiesTheSpecialAttackOnce) {
    ASSERT_FLOAT_EQ(hits->HitsToFill, 10.0f);
    Combo(9);
    // The fill image moves over time, so it is read after a wait: 9 of 10 hits is 0.9.
    Seconds(1.1f);
    EXPECT_FALSE(hits->SpecialAttackButton->interactable);
    EXPECT_NEAR(hits->SpecialAttackFillImage->fillAmount(), 0.9f, 1e-4f);
    Combo(1);
    Seconds(1.1f);
    EXPECT_TRUE(hits->SpecialAttackButton->interactable);
    EXPECT_FLOAT_EQ(hits->SpecialAttackFillImage->fillAmount(), 1.0f);
    auto* attention = hits->SpecialAttackButton->GetComponent<engine::ui::TweenAnimation>();
    EXPECT_TRUE(attention->isPlaying());
    // An eleventh hit must not push the fill past 10.
    Combo(1);
    EXPECT_FLOAT_EQ(hits->currentFill, 10.0f);

    hits->ResetSpecialAttack();
    Seconds(1.1f);
    EXPECT_FALSE(hits->SpecialAttackButton->interactable);
    EXPECT_FALSE(attention->isPlaying());
    EXPECT_FLOAT_EQ(hits->SpecialAttackFillImage->fillAmount(), 0.0f);
}

TEST_F(HitManagerTest, CriticalWindowRunsOneRealSecondFromTheLatestHit) {
    engine::Time::timeScale = 0.5f;  // real time: the slow motion does not stretch it
    hits->OnCombo();
    Seconds(0.6f);
    hits->OnCombo();
    // This is 1.5 seconds after the first hit but 0.9 after the second, so the window is open only
    // if the second hit restarted it. The next 0.15 takes it to 1.05 and closes it.
    Seconds(0.9f);
    EXPECT_TRUE(hits->CriticalTime);
    Seconds(0.15f);
    EXPECT_FALSE(hits->CriticalTime);
    // The time scale is global, so it is put back before the rest of the test.
    engine::Time::timeScale = 1.0f;

    // One open window makes at most one critical attack.
    hits->OnCombo();
    hits->CheckCriticalHit();
    EXPECT_TRUE(hits->CriticalDamage);
    EXPECT_FALSE(hits->CriticalTime);
    hits->CheckCriticalHit();
    EXPECT_FALSE(hits->CriticalDamage);
}

TEST_F(HitManagerTest, ComboLastsFiveSecondsAfterItsLatestHit) {
    Combo(2);
    EXPECT_EQ(hits->ComboText->text, "2");
    Seconds(4.8f);
    EXPECT_EQ(hits->ComboCounter, 2);
    // 5.2 seconds after the last hit the counter is gone, but the best combo stays.
    Seconds(0.4f);
    EXPECT_EQ(hits->ComboCounter, 0);
    EXPECT_EQ(hits->MaxCombo, 2);
    Combo(1);
    EXPECT_EQ(hits->ComboText->text, "1");
}

TEST_F(HitManagerTest, PlayerHitBreaksTheComboAndEmptiesOnlyTheSpecialMeter) {
    // Gaps of 0.25 seconds stay below the one second drain delay, so ten gains of 0.05 add up to
    // 0.5.
    Combo(10, 0.25f);
    Seconds(0.5f);
    const float lastHitFill = hits->LastHitMeter->fillAmount();
    EXPECT_NEAR(lastHitFill, 0.5f, 1e-4f);
    // Values other than the defaults, so the resets below prove that OnDamage wrote them.
    hits->ComboIncrement = 3;
    hits->CriticalDamage = true;
    hits->OnDamage();
    EXPECT_EQ(hits->ComboCounter, 0);
    EXPECT_EQ(hits->ComboIncrement, 1);
    EXPECT_FALSE(hits->CriticalDamage);
    EXPECT_EQ(hits->ComboText->text, "0");
    EXPECT_FALSE(hits->SpecialAttackButton->interactable);
    Seconds(0.3f);
    EXPECT_NEAR(hits->ComboText->transform().localScale().x, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(hits->currentFill, 0.0f);
    EXPECT_LT(hits->LastHitMeter->fillAmount(), lastHitFill + 1e-4f);
    // The last hit is now 0.25 + 0.5 + 0.3 = 1.05 seconds old, so the drain has barely begun.
    EXPECT_GT(hits->LastHitMeter->fillAmount(), 0.4f);  // its own drain, nothing more
}

TEST_F(HitManagerTest, FinalBlowMeterGainsPerHitAndDrainsAfterASecond) {
    Combo(2);
    Seconds(0.5f);
    // Both hits land in one frame and start from the same shown fill, so together they gain 0.05,
    // not 0.10.
    EXPECT_NEAR(hits->LastHitMeter->fillAmount(), 0.05f,
                1e-4f);  // the second hit killed the first tween
    hits->OnCombo();
    Seconds(0.5f);
    EXPECT_NEAR(hits->LastHitMeter->fillAmount(), 0.10f, 1e-4f);
    // 4.1 seconds after the last hit, enough for the delay and the full drain.
    Seconds(3.6f);
    EXPECT_FLOAT_EQ(hits->LastHitMeter->fillAmount(), 0.0f);
}

}  // namespace
