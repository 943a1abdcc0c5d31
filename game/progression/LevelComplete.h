#pragma once
// Ends a level: the win screen with its coin reward and the multiplier needle, the rate-us
// prompt every fifth start, the claim that pays and advances the saved level, and the
// game-over screen on a loss.
#include "engine/core/Component.h"

#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
class ParticleSystem;
}  // namespace engine
namespace engine::ui {
class UIView;
class UIButton;
class TextLabel;
class RectTransform;
class TweenAnimation;
}  // namespace engine::ui

namespace game {

class LevelComplete : public engine::Component {
public:
    static LevelComplete* Instance;

    engine::ui::UIView* LevelCompleteView = nullptr;
    engine::ui::UIView* RewardxView = nullptr;
    engine::ui::UIView* ClaimView = nullptr;
    engine::ui::UIView* RetryView = nullptr;
    engine::ui::UIView* RateUsView = nullptr;
    engine::ui::TextLabel* HeaderText = nullptr;
    engine::ui::TextLabel* RewardXText = nullptr;
    engine::ui::TextLabel* RewardClaimText = nullptr;
    engine::ui::TextLabel* SimpleRewardText = nullptr;
    engine::ui::RectTransform* Needle = nullptr;
    std::vector<engine::ui::RectTransform*> RewardXTexts;
    std::vector<int32_t> RewardXValue;
    int32_t CurrentReward = 0;
    engine::ParticleSystem* CoinParticleSystem = nullptr;
    engine::SceneObject* ParticleForce = nullptr;
    int32_t RateUsCall = 0;
    bool RateUsCalled = false;
    bool RateUsDone = false;
    bool RewardCheck = false;
    bool gameover = false;
    int32_t RewardX = 2;
    float MinDis = 50.0f;
    int32_t index = 0;
    /// The claim control; the first press makes it non-interactable so a claim pays once.
    engine::ui::UIButton* ClaimButton = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowLevelComplete();
    void ShowGameOver();
    void ShowUI(int score);
    void Show2xReward();
    void OnNeedleUpdate();
    void ShowVideo();
    void VideoReward();
    void OnClaim();
    void OnNext();
    void RateUs(bool Rate);

    /// (MaxCombo + damage upgrade level + starting enemy count) × 5.
    static int Score(int maxCombo, int damageUpgrade, float enemyCount);

private:
    engine::ui::TweenAnimation* NeedleAnimation() const;
    /// Pays `CurrentReward`, saves the next level and leaves for it.
    void Pay();
    /// The multiplier video closed or never opened; a claim that waited for it is paid.
    void VideoEnded();
    bool claimed_ = false;       // the claim was tapped
    bool paid_ = false;          // the reward reached the wallet
    bool videoPending_ = false;  // the multiplier video was asked for and has not ended
    // The multiplier video's reward and end: the façade outlives the scene, so a video
    // closed early must not call a freed results screen.
    engine::ScopedConnection videoReward_;
    engine::ScopedConnection videoEnded_;
};

}  // namespace game
