/*
 * Queues reminders with the local-notifications backend. Start initialises the backend before it
 * posts seven play-again reminders, and the backend is initialised again on each return from a
 * pause. Both posting methods go through PostReminder, so every reminder carries the same title
 * and icons and differs only in text and delay.
 */
#include "game/services/NotificationsManager.h"

#include "engine/platform/Clock.h"
#include "engine/platform/LocalNotifications.h"

namespace game {

NotificationsManager* NotificationsManager::Instance = nullptr;

namespace {
using namespace std::chrono_literals;
void PostReminder(const char* text, NotificationsManager::TimeSpan delay) {
    engine::LocalNotifications::Get().Post(NotificationsManager::kProductName, text, delay.count(),
                                           NotificationsManager::kSmallIcon,
                                           NotificationsManager::kLargeIcon, "");
}
}  // namespace

void NotificationsManager::Start() {
    Instance = this;
    engine::LocalNotifications::Get().Initialize(true);
    const TimeSpan T{engine::clock::LocalTimeOfDaySeconds()};
    PlayAgainNofitication(T + 6h);
    // One a day for six days, each pass a day further on.
    for (int day = 1; day <= 6; ++day)
        PlayAgainNofitication(T + day * TimeSpan(24h));
}

void NotificationsManager::OnApplicationPause(bool pause) {
    if (!pause)
        engine::LocalNotifications::Get().Initialize(true);
}

void NotificationsManager::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void NotificationsManager::PlayAgainNofitication(TimeSpan timeSpan) {
    PostReminder(kPlayAgainText, timeSpan);
}

void NotificationsManager::DailyRewardNotification(TimeSpan timeSpan) {
    // The extra hour is added here, so callers pass their own time without it: 23h is posted with
    // a delay of 86400 seconds.
    PostReminder(kDailyRewardText, timeSpan + 1h);
}

}  // namespace game
