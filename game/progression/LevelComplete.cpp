/*
 * Takes a finished level from its result to the next scene load. A win is scored into
 * CurrentReward, the swinging needle picks a multiplier that a rewarded video can apply, and the
 * claim banks the coins, saves the next level and leaves. Much of this runs on timers and ad
 * events, so claimed_, videoPending_ and paid_ record how far the claim has got and keep it from
 * paying twice. A loss shares the result screen with a reward of 0 and blocks a later win.
 */
#include "game/progression/LevelComplete.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TweenAnimation.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIView.h"
#include "game/arena/LevelProgress.h"
#include "game/foundation/SaveSystem.h"
#include "game/foundation/SceneIndex.h"
#include "game/foundation/WaitExtension.h"
#include "game/progression/HitManager.h"
#include "game/progression/MoneyManager.h"
#include "game/progression/UpgradePanel.h"
#include "game/services/AdManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/shell/MainMenu.h"
#include "game/shell/Settings.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

LevelComplete* LevelComplete::Instance = nullptr;

namespace {
constexpr int kRatePromptEvery = 5;
constexpr float kClaimDelaySeconds = 5.0f;
constexpr float kOfferRecheckSeconds = 0.2f;
constexpr float kNeedleGrow = 0.35f;

int CurrentLevel() {
    // Without a LevelProgress the level counts as 1, which then shows in the header and makes Pay
    // save level 2.
    return LevelProgress::Instance ? LevelProgress::Instance->CurrentLevel : 1;
}

void Analytics(const std::function<void(AnalyticsManager&)>& call) {
    if (AnalyticsManager::Instance)
        call(*AnalyticsManager::Instance);
}
}  // namespace

int LevelComplete::Score(int maxCombo, int damageUpgrade, float enemyCount) {
    // The sum is cut to a whole number before it is multiplied: combo 12, upgrade 3 and 8 enemies
    // give 23 * 5 = 115, and so would 8.5 enemies.
    return static_cast<int>(static_cast<float>(maxCombo + damageUpgrade) + enemyCount) * 5;
}

void LevelComplete::Awake() {
    Instance = this;
}

void LevelComplete::OnDestroy() {
    // Only the registered object clears the pointer, so destroying an older one cannot wipe out a
    // newer one that has already registered.
    if (Instance == this)
        Instance = nullptr;
}

void LevelComplete::Start() {
    RateUsDone = SaveSystem::Load("RateUsDone", RateUsDone);
    const int32_t n = SaveSystem::Load("RateUsCall", RateUsCall);
    RewardCheck = false;
    // Counts this start: a saved 4 becomes 5, and 5 % 5 == 0 makes the next win ask for a rating.
    RateUsCall = n + 1;
    {
        // A count for the rating prompt: one lost to a power cut only moves the prompt a level.
        const SaveSystem::SyncLater later;
        SaveSystem::Save("RateUsCall", RateUsCall);
    }
    gameover = false;
}

void LevelComplete::ShowLevelComplete() {
    if (gameover)
        return;
    // RateUsCalled is set before the prompt opens because RateUs calls this method again once
    // answered; that second pass must fall through to the results.
    if (!RateUsDone && RateUsCall % kRatePromptEvery == 0 && !RateUsCalled) {
        RateUsCalled = true;
        MainMenu::Instance->ShowView(RateUsView);
        return;
    }
    const int level = CurrentLevel();
    HeaderText->text = "Level " + std::to_string(level) + " Complete";
    const LevelProgress* bar = LevelProgress::Instance;
    const float enemies = bar && bar->progressor ? bar->progressor->toValue : 0.0f;
    ShowUI(Score(HitManager::Instance->MaxCombo, HitManager::Instance->CurrentUpgrade, enemies));
    Show2xReward();
    // While a video can be offered, the plain claim is held back for five seconds. With an ad
    // manager but no video ready, it appears at once.
    if (!AdManager::Instance || AdManager::IsRewardedReady())
        WaitExtension::Wait(this, kClaimDelaySeconds, [this] { ClaimView->Show(); });
    else
        ClaimView->Show();
    Analytics([level](AnalyticsManager& a) { a.CompleteLevel(level); });
}

void LevelComplete::ShowUI(int score) {
    // The reward is known before the screen shows: a claim in its first second pays it too.
    CurrentReward = score;
    SimpleRewardText->text = "";
    MainMenu::Instance->ShowView(LevelCompleteView);
    WaitExtension::Wait(this, 1.0f, [this, score] {
        MainMenu::Instance->TextCounter(0.0f, static_cast<float>(score), SimpleRewardText, "0#");
        // A tenth of the reward is emitted as particles, so 115 coins give 11. CurrentReward is
        // read when the timer fires, so it includes a multiplier applied by then.
        Particles(CoinParticleSystem).Emit(CurrentReward / 10);
    });
}

void LevelComplete::Show2xReward() {
    if (claimed_)
        return;  // the offer ends with the claim
    if (AdManager::Instance && AdManager::IsRewardedReady()) {
        RewardxView->Show();
        return;
    }
    // Asks again every 0.2 seconds until a video is ready or the reward is claimed.
    WaitExtension::Wait(this, kOfferRecheckSeconds, [this] { Show2xReward(); });
}

void LevelComplete::OnNeedleUpdate() {
    if (!Needle || RewardXValue.empty())
        return;
    for (size_t i = 0; i < RewardXTexts.size(); ++i) {
        engine::ui::RectTransform* label = RewardXTexts[i];
        // Labels grow as the needle nears them. With MinDis 50 and a distance of 20, t is 0.6 and
        // the scale 1.21; at 50 or more the label stays at 1. If two labels are in range the later
        // one wins, and if none is, index keeps its last value.
        const float d = std::abs(Needle->anchoredPosition.x - label->anchoredPosition.x);
        if (d < MinDis)
            index = static_cast<int32_t>(i);
        const float t = std::clamp(1.0f - d / MinDis, 0.0f, 1.0f);
        const float s = 1.0f + kNeedleGrow * t;
        label->transform().SetLocalScale(glm::vec3(s, s, 1.0f));
    }
    // There may be more labels than values, so the index is limited before it selects a
    // multiplier.
    index = std::clamp(index, 0, static_cast<int32_t>(RewardXValue.size()) - 1);
    RewardX = RewardXValue[static_cast<size_t>(index)];
    RewardClaimText->text = "Claim " + std::to_string(RewardX) + "x";
    // This is only a preview; CurrentReward itself is not multiplied until VideoReward.
    RewardXText->text = std::to_string(CurrentReward * RewardX);
}

engine::ui::TweenAnimation* LevelComplete::NeedleAnimation() const {
    return Needle ? Needle->GetComponent<engine::ui::TweenAnimation>() : nullptr;
}

void LevelComplete::ShowVideo() {
    if (claimed_ || videoPending_)
        return;
    videoPending_ = true;
    // The needle stops first, so the multiplier under it at the press is the one that counts.
    if (engine::ui::TweenAnimation* swing = NeedleAnimation())
        swing->Kill();
    if (!RewardXValue.empty()) {
        index = std::clamp(index, 0, static_cast<int32_t>(RewardXValue.size()) - 1);
        RewardX = RewardXValue[static_cast<size_t>(index)];
        if (static_cast<size_t>(index) < RewardXTexts.size())
            engine::tween::Scale(RewardXTexts[static_cast<size_t>(index)]->transform(), 2.0f, 0.2f);
    }
    Analytics([](AnalyticsManager& a) { a.CustomEvent("video_ads_started", "levelup_reward"); });
    WaitExtension::Wait(this, 1.0f, [this] {
        RewardxView->Hide();
        // A second has passed since the press, so readiness is tested again. VideoEnded clears
        // videoPending_ and pays a claim tapped in the meantime, which would otherwise wait
        // forever.
        if (!AdManager::Instance || !AdManager::IsRewardedReady()) {
            VideoEnded();  // nothing to watch after all
            return;
        }
        // Both listeners are connected before the video is shown, so neither its reward nor its
        // end can be missed.
        videoReward_ =
            AdManager::Instance->RewardedAdCompleted.AddListener([this] { VideoReward(); });
        videoEnded_ = AdManager::Instance->RewardedAdEnded.AddListener([this] { VideoEnded(); });
        AdManager::Instance->ShowRewarded();
    });
}

void LevelComplete::VideoEnded() {
    videoEnded_.Disconnect();
    videoPending_ = false;
    if (claimed_ && !paid_)
        Pay();  // the claim that waited for the video, with whatever it brought
}

void LevelComplete::VideoReward() {
    if (paid_)
        return;  // a reward no one would collect is not counted up
    RewardCheck = true;
    // Disconnecting keeps a repeated event from multiplying again. A reward of 115 at 3x becomes
    // 345 once, and Pay uses that figure.
    videoReward_.Disconnect();
    CurrentReward = CurrentReward * RewardX;
    Particles(CoinParticleSystem).Emit(CurrentReward / 10);
    MainMenu::Instance->TextCounter(0.0f, static_cast<float>(CurrentReward), SimpleRewardText,
                                    "0#");
    Analytics([](AnalyticsManager& a) { a.CustomEvent("video_ads_watch", "levelup_reward"); });
}

void LevelComplete::OnClaim() {
    if (claimed_)
        return;
    // Set before anything else, this ends the polling in Show2xReward and makes further taps
    // return early.
    claimed_ = true;
    if (ClaimButton)
        ClaimButton->interactable = false;
    if (RewardxView && RewardxView->visible())
        RewardxView->Hide();
    // A multiplier video on its way is waited for: the claim pays what it brings.
    if (!videoPending_)
        Pay();
}

void LevelComplete::Pay() {
    // Marked before the coins move, so a video reward arriving later is ignored instead of raising
    // an amount already paid.
    paid_ = true;
    if (ParticleForce) {
        if (engine::Transform* coins = Particles(CoinParticleSystem).parent())
            ParticleForce->transform().SetParent(coins, true);
        ParticleForce->SetActive(true);
    }
    const int level = CurrentLevel();
    {
        // The coins and the next level reach the disk together or not at all: a level is
        // never skipped unpaid, nor paid twice.
        SaveSystem::Batch claim;
        MoneyManager::Instance->AddMoney(static_cast<float>(CurrentReward));
        SaveSystem::Save("Level", level + 1);
    }
    WaitExtension::Wait(this, 1.0f, [this] { OnNext(); });
    Analytics([level](AnalyticsManager& a) { a.CompleteLevel(level); });
}

void LevelComplete::OnNext() {
    engine::ui::UIView::ShowView("Menu", "BlackScreen");
    WaitExtension::Wait(this, 1.0f, [this] {
        engine::Engine::Get().scenes().LoadScene(kGameSceneIndex);
        // RewardCheck is true only after a multiplier video paid out, and that player is spared
        // the interstitial.
        if (AdManager::Instance && !RewardCheck)
            AdManager::Instance->ShowInterstitial();
    });
}

void LevelComplete::ShowGameOver() {
    if (gameover)
        return;
    // Set first, this turns away a second loss and any ShowLevelComplete that follows.
    gameover = true;
    HeaderText->text = "Game Over";
    RetryView->Show();
    ShowUI(0);
    if (AdManager::Instance)
        AdManager::Instance->ShowInterstitial();
    const int level = CurrentLevel();
    Analytics([level](AnalyticsManager& a) { a.FailedLevel(level); });
}

void LevelComplete::RateUs(bool Rate) {
    if (Rate) {
        RateUsDone = true;
        SaveSystem::Save("RateUsDone", true);
        if (Settings::Instance)
            Settings::Instance->OpenLink(0);
    }
    // Either answer leads on to the results; declining leaves RateUsDone unset, so a later start
    // can prompt again.
    ShowLevelComplete();
}

}  // namespace game
