#include "game/services/AnalyticsManager.h"

namespace game {

AnalyticsManager* AnalyticsManager::Instance = nullptr;

void AnalyticsManager::Awake() {
    Instance = this;
}

void AnalyticsManager::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void AnalyticsManager::CustomEvent(const std::string&) {}
void AnalyticsManager::CustomEvent(const std::string&, const std::string&) {}
void AnalyticsManager::StartLevel(int32_t) {}
void AnalyticsManager::CompleteLevel(int32_t) {}
void AnalyticsManager::FailedLevel(int32_t) {}

bool AnalyticsManager::IsConfigReady() const {
    return false;
}

std::string AnalyticsManager::GetValue(const std::string&, const std::string& defaultValue) const {
    return defaultValue;
}

}  // namespace game
