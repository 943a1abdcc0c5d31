/*
 * Tracks the player's run of hits: the combo count, critical hits, the final-blow meter and the
 * special-attack charge. A blow needs CheckCriticalHit, then GetHitDamage, then OnCombo, since
 * each uses what the one before stored. OnCombo also opens the timed window that can make the next
 * blow critical. OnDamage ends the combo and empties the special-attack charge.
 */
#include "game/progression/HitManager.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TweenAnimation.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiTweens.h"
#include "game/player/CombatScript.h"
#include "game/services/AdManager.h"

#include <string>

namespace game {

HitManager* HitManager::Instance = nullptr;

void HitManager::Awake() {
    Instance = this;
}

void HitManager::Start() {
    LoadUpgrade(true);
    LoadLastHitUpgrade(true);
    DamageBoost = 1;
}

void HitManager::OnDestroy() {
    // An instance that has since been replaced must not clear its successor's pointer.
    if (Instance == this)
        Instance = nullptr;
}

void HitManager::StartCombo() {
    ComboCounter = 0;
}

void HitManager::OnCombo() {
    ++hitCount_;
    if (CriticalDamage)
        ++criticalCount_;
    ComboCounter += ComboIncrement;
    ComboText->text = std::to_string(ComboCounter);
    ComboBar();
    if (ComboCounter > MaxCombo)
        MaxCombo = ComboCounter;

    // Each hit adds to the final-blow meter and restarts its drain.
    engine::tween::Scheduler().Kill(LastHitMeter);
    engine::ui::FillTo(*LastHitMeter, LastHitMeter->fillAmount() + kLastHitMeterStep, 0.2f);
    // Without another hit the meter holds until one second after this one, then drains to zero
    // over three.
    engine::ui::FillTo(*LastHitMeter, 0.0f, 3.0f).SetDelay(1.0f);

    // Once full, further hits skip this block, so the button's animation is started once per
    // charge. With HitsToFill at 10, the tenth hit gives a ratio of 1 and enables the button.
    if (HitsToFill > currentFill) {
        currentFill += 1.0f;
        const float ratio = currentFill / HitsToFill;
        engine::ui::FillTo(*SpecialAttackFillImage, ratio, 1.0f);
        if (ratio >= 1.0f) {
            SpecialAttackButton->interactable = true;
            if (auto* attention = SpecialAttackButton->GetComponent<engine::ui::TweenAnimation>())
                attention->Play();
        }
    }
}

void HitManager::ComboBar() {
    engine::Transform& text = ComboText->transform();
    engine::tween::Scheduler().Kill(&text);
    engine::tween::Scale(text, scaleOne, 0.2f)
        .SetEase(engine::tween::Ease::OutBounce)
        .OnComplete([this, &text] {
            // The combo lapses when the shrink completes, about 5 seconds after the last hit: 0.2
            // growing, 0.8 waiting, 4.0 shrinking.
            engine::tween::Scale(text, scaleZero, 4.0f).SetDelay(0.8f).OnComplete([this] {
                ComboCounter = 0;
            });
        });
    // An earlier window left running would close the new one too soon.
    if (CriticalDamageRoutine)
        StopRoutine(CriticalDamageRoutine);
    CriticalDamageRoutine = StartRoutine(CriticalWindow());
}

engine::Routine HitManager::CriticalWindow() {
    CriticalTime = true;
    // Real time keeps the window the same length when the game's time scale is lowered.
    co_await engine::WaitForSecondsRealtime{kCriticalWindowRealSeconds};
    CriticalTime = false;
}

void HitManager::CheckCriticalHit() {
    CriticalDamage = CriticalTime;
    // Uses up the window, so one window yields at most one critical blow.
    CriticalTime = false;
}

float HitManager::GetHitDamage() {
    float multiplier = 1.0f;
    if (CriticalDamage) {
        multiplier = 2.0f;
        // The combo before this blow decides: a critical at 9 adds 2 to make 11, one at 10 adds 3
        // to make 13.
        ComboIncrement = ComboCounter > 9 ? 3 : 2;
    } else {
        ComboIncrement = 1;
    }
    return HitDamage * multiplier * static_cast<float>(DamageBoost);
}

void HitManager::OnDamage() {
    ComboCounter = 0;
    ComboIncrement = 1;
    CriticalDamage = false;
    ComboText->text = std::to_string(ComboCounter);
    engine::Transform& text = ComboText->transform();
    engine::tween::Scheduler().Kill(&text);
    engine::tween::Scale(text, scaleZero, 0.2f);
    ResetSpecialAttack();
}

void HitManager::ResetSpecialAttack() {
    currentFill = 0.0f;
    engine::ui::FillTo(*SpecialAttackFillImage, 0.0f, 1.0f);
    if (auto* attention = SpecialAttackButton->GetComponent<engine::ui::TweenAnimation>())
        attention->Pause();
    // Pausing can leave the button partway through its animation, so its position is put back by
    // hand.
    engine::ui::RectOf(SpecialAttackButton->gameObject()).anchoredPosition =
        SpecialAttackRestPosition;
    SpecialAttackButton->interactable = false;
}

void HitManager::UseSpecialAttack(CombatScript& combat) {
    // OnSpecialAttack returns nothing, so a changed routine handle is the sign that an attack or
    // counter began. If neither changed, the charge is kept.
    const engine::RoutineHandle attackBefore = combat.attackRoutine;
    const engine::RoutineHandle counterBefore = combat.counterRoutine;
    combat.OnSpecialAttack();
    if (combat.attackRoutine != attackBefore || combat.counterRoutine != counterBefore)
        ResetSpecialAttack();
}

}  // namespace game
