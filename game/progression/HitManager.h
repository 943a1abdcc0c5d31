#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace engine {
class ParticleSystem;
}  // namespace engine

namespace engine::ui {
class Image;
class TextLabel;
class UIButton;
class UIContainer;
}  // namespace engine::ui

namespace game {

class CombatScript;

/// Scores the player's offence: combo, critical window, hit damage, the special-attack and
/// final-blow meters; also carries the damage and final-blow upgrades and two boosters.
class HitManager : public engine::Component {
public:
    static HitManager* Instance;
    engine::ui::TextLabel* ComboText = nullptr;
    engine::ui::Image* ComboBarFill = nullptr;
    int32_t ComboCounter = 0;
    int32_t MaxCombo = 0;
    float HitDamage = 1.0f;
    engine::SceneObject* AttackButton = nullptr;
    engine::SceneObject* DefenseButton = nullptr;
    float HitsToFill = 10.0f;
    float currentFill = 0.0f;
    engine::ui::Image* SpecialAttackFillImage = nullptr;
    engine::ui::UIButton* SpecialAttackButton = nullptr;
    /// Where the special attack button rests (its anchored position), set by the HUD.
    glm::vec2 SpecialAttackRestPosition{0.0f};
    engine::ui::Image* LastHitMeter = nullptr;
    // Damage upgrade.
    float PriceIncrement = 50.0f;
    float CurrentPrice = 50.0f;
    int32_t CurrentUpgrade = 1;
    engine::ui::TextLabel* UpgradeText = nullptr;
    engine::ui::TextLabel* UpgradePriceText = nullptr;
    engine::ParticleSystem* PowerUpgradeParticle = nullptr;
    // Final-blow upgrade.
    float LastHitPriceIncrement = 50.0f;
    float LastHitCurrentPrice = 50.0f;
    int32_t LastHitCurrentUpgrade = 1;
    engine::ui::TextLabel* LastHitUpgradeText = nullptr;
    engine::ui::TextLabel* LastHitUpgradePriceText = nullptr;
    engine::ParticleSystem* LastHitUpgradeParticle = nullptr;
    engine::ui::UIContainer* DamageBoosterUI = nullptr;
    engine::ui::UIContainer* DefenseBoosterUI = nullptr;
    engine::SceneObject* CounterButton = nullptr;
    glm::vec3 shake{1.0f, 1.0f, 0.0f};
    glm::vec3 scaleZero{0.0f, 0.0f, 1.0f};
    glm::vec3 scaleOne{1.0f, 1.0f, 1.0f};
    bool CriticalDamage = false;
    bool CriticalTime = false;
    int32_t ComboIncrement = 1;
    engine::RoutineHandle CriticalDamageRoutine;
    int32_t DamageBoost = 1;
    bool DefenseBoost = false;

    static constexpr float kLastHitMeterStep = 0.05f;
    static constexpr float kCriticalWindowRealSeconds = 1.0f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void StartCombo();
    void OnCombo();
    void ComboBar();
    void CheckCriticalHit();
    float GetHitDamage();
    void OnDamage();
    void ResetSpecialAttack();
    /// The special attack button: starts the attack and spends the meter only when the press
    /// really started an attack or a counter (a busy fighter drops it, the meter stays full).
    void UseSpecialAttack(CombatScript& combat);

    // Upgrades and boosters.
    void LoadUpgrade(bool Load);
    void LoadLastHitUpgrade(bool Load);
    void Upgrade();
    void UpgradeFinalHit();
    void CheckBooster();
    void DamageBooster();
    void DefenseBooster();

    /// Combo hits counted in this level, critical ones among them (statistics for the bot).
    int hitCount() const { return hitCount_; }
    int criticalCount() const { return criticalCount_; }

private:
    engine::Routine CriticalWindow();
    int hitCount_ = 0;
    int criticalCount_ = 0;
};

}  // namespace game
