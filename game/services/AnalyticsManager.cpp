/*
 * Forwards the game's events to the engine's analytics log and answers remote-value queries with
 * the caller's default. Custom events are stamped with the level from currentLevel, while the
 * start, complete and failed reports use the level passed in. Callers reach it through Instance,
 * set in Awake and cleared in OnDestroy only by the object that holds it.
 */
#include "game/services/AnalyticsManager.h"

#include "engine/platform/AnalyticsLog.h"

namespace game {

AnalyticsManager* AnalyticsManager::Instance = nullptr;

void AnalyticsManager::Awake() {
    Instance = this;
}

void AnalyticsManager::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

int32_t AnalyticsManager::Level() const {
    return currentLevel ? currentLevel() : 0;
}

void AnalyticsManager::CustomEvent(const std::string& EventName) {
    engine::AnalyticsLog::Get().Report(EventName, "", Level());
}

void AnalyticsManager::CustomEvent(const std::string& EventName, const std::string& placement) {
    engine::AnalyticsLog::Get().Report(EventName, placement, Level());
}

// The level reports carry their level as the argument's value: the one the caller names.
void AnalyticsManager::StartLevel(int32_t LevelIndex) {
    engine::AnalyticsLog::Get().Report("StartLevel", "", LevelIndex);
}

void AnalyticsManager::CompleteLevel(int32_t LevelIndex) {
    engine::AnalyticsLog::Get().Report("CompleteLevel", "", LevelIndex);
}

void AnalyticsManager::FailedLevel(int32_t LevelIndex) {
    engine::AnalyticsLog::Get().Report("FailedLevel", "", LevelIndex);
}

bool AnalyticsManager::IsConfigReady() const {
    // CrossPromotionManager's RemoteSetting polls this, so with a constant false it never gets to
    // overwrite Show.
    return false;
}

std::string AnalyticsManager::GetValue(const std::string&, const std::string& defaultValue) const {
    return defaultValue;
}

}  // namespace game
