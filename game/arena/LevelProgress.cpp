#include "game/arena/LevelProgress.h"

#include "game/foundation/SaveSystem.h"
#include "game/services/AnalyticsManager.h"

namespace game {

LevelProgress* LevelProgress::Instance = nullptr;

void LevelProgress::Awake() {
    Instance = this;
    CurrentLevel = SaveSystem::Load("Level", CurrentLevel);
}

void LevelProgress::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void LevelProgress::StartProgress(int max) {
    value_ = 0.0f;
    to_ = static_cast<float>(max);
    if (AnalyticsManager::Instance)
        AnalyticsManager::Instance->StartLevel(CurrentLevel);
}

void LevelProgress::SetProgress(float value) {
    value_ = value;
}

float LevelProgress::ProgressValue() const {
    return value_;
}

float LevelProgress::ProgressTo() const {
    return to_;
}

}  // namespace game
