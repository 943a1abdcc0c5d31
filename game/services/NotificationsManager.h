#pragma once
// Local reminders that invite the player back, through the local-notifications backend.
#include "engine/core/Component.h"

#include <chrono>

namespace game {

class NotificationsManager : public engine::Component {
public:
    using TimeSpan = std::chrono::duration<double>;  // seconds
    static constexpr const char* kProductName = "Ringbrawl";
    static constexpr const char* kPlayAgainText = "Champion is Ready!";
    static constexpr const char* kDailyRewardText = "Daily Reward is available";
    static constexpr const char* kSmallIcon = "icon_1";
    static constexpr const char* kLargeIcon = "icon_0";

    static NotificationsManager* Instance;

    void Start() override;
    void OnApplicationPause(bool pause) override;
    void OnDestroy() override;

    /// Posts the play-again reminder `timeSpan` from now.
    void PlayAgainNofitication(TimeSpan timeSpan);
    /// Posts the daily-reward reminder `timeSpan` + 1 hour from now.
    void DailyRewardNotification(TimeSpan timeSpan);
};

}  // namespace game
