#pragma once
#include "engine/core/Component.h"

#include <cstdint>
#include <vector>

namespace engine {
class ParticleSystem;
}  // namespace engine

namespace engine::ui {
class Image;
class Progressor;
class RectTransform;
class Slider;
class TextLabel;
class UIContainer;
}  // namespace engine::ui

namespace game {

/// The player's hit points in a level: health display, hearts, lethal hits and the revive
/// offer; also carries the health upgrade and booster.
class PlayerHealth : public engine::Component {
public:
    engine::ui::Slider* SaveMeSlider = nullptr;
    engine::ui::Progressor* HealtherProgress = nullptr;
    engine::ui::RectTransform* HealthBar = nullptr;
    static PlayerHealth* Instance;
    std::vector<engine::SceneObject*> AllHearts;
    std::vector<engine::ui::Image*> HeartsFill;
    float PriceIncrement = 50.0f;
    float CurrentPrice = 50.0f;
    int32_t CurrentUpgrade = 1;
    engine::ui::TextLabel* UpgradeText = nullptr;
    engine::ui::TextLabel* UpgradePriceText = nullptr;
    engine::ParticleSystem* HealthUpgradeParticle = nullptr;
    engine::ui::UIContainer* SaveMeUI = nullptr;
    engine::ui::UIContainer* HealthBoosterUI = nullptr;
    float HitPoints = 3.0f;
    float MaxHitPoints = 0.0f;
    bool SaveMeCheck = false;
    int32_t HealthBoost = 1;

    static constexpr float kOfferSeconds = 5.0f;
    static constexpr float kGameOverDelaySeconds = 2.0f;
    static constexpr float kReviveDelaySeconds = 1.0f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PlayerHealthOnStart();
    void OnDamage(float damage);
    void SaveMeForAd();
    void SaveMeCancel();
    void OnSliderChange();

    // Upgrades and boosters.
    void LoadUpgrade(bool Load);
    void Upgrade();
    void CheckBooster();
    void HealthBooster();

    /// Fill of each heart for a normalised health `progress` and `count` hearts.
    static std::vector<float> HeartFills(float progress, int count);

    /// Damage of every enemy blow that reached the player in this level (statistics for the bot).
    float damageTaken() const { return damageTaken_; }
    /// The revive offer waits for an answer.
    bool isOfferOpen() const { return offerOpen_; }

private:
    void ExpiryCheck();
    void ShowHitPoints(float value);
    void ShowOffer(bool show);
    float damageTaken_ = 0.0f;
    bool offerOpen_ = false;
};

}  // namespace game
