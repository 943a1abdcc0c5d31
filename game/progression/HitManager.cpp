#include "game/progression/HitManager.h"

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
    ComboBar();
    if (ComboCounter > MaxCombo)
        MaxCombo = ComboCounter;
    if (HitsToFill > currentFill)
        currentFill += 1.0f;
}

void HitManager::ComboBar() {
    if (CriticalDamageRoutine)
        StopRoutine(CriticalDamageRoutine);
    CriticalDamageRoutine = StartRoutine(CriticalWindow());
}

engine::Routine HitManager::CriticalWindow() {
    CriticalTime = true;
    co_await engine::WaitForSecondsRealtime{kCriticalWindowRealSeconds};
    CriticalTime = false;
}

void HitManager::CheckCriticalHit() {
    CriticalDamage = CriticalTime;
    CriticalTime = false;
}

float HitManager::GetHitDamage() {
    float multiplier = 1.0f;
    if (CriticalDamage) {
        multiplier = 2.0f;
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
    ResetSpecialAttack();
}

void HitManager::ResetSpecialAttack() {
    currentFill = 0.0f;
}

}  // namespace game
