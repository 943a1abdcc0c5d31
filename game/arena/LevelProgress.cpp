#include "game/arena/LevelProgress.h"

#include "engine/ui/NumberFormat.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/TextLabel.h"
#include "game/foundation/SaveSystem.h"
#include "game/services/AnalyticsManager.h"

#include <algorithm>

namespace game {

LevelProgress* LevelProgress::Instance = nullptr;

void LevelProgress::Awake() {
    Instance = this;
    // Levels count from 1: a stored 0 or below (a damaged or hand-edited store) would index
    // the arena list before its start and scale the enemies to no health.
    CurrentLevel = std::max(SaveSystem::Load("Level", CurrentLevel), 1);
}

void LevelProgress::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void LevelProgress::StartProgress(int max) {
    CurrentText->text = engine::ui::FormatInt(CurrentLevel);
    NextText->text = engine::ui::FormatInt(int64_t{CurrentLevel} + 1);
    progressor->SetValueAt(0.0f);
    progressor->toValue = static_cast<float>(max);
    if (AnalyticsManager::Instance)
        AnalyticsManager::Instance->StartLevel(CurrentLevel);
}

void LevelProgress::SetProgress(float value) {
    progressor->SetValue(value);
}

}  // namespace game
