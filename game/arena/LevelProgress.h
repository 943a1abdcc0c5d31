#pragma once
#include "engine/core/Component.h"

#include <cstdint>

namespace engine::ui {
class TextLabel;
class Progressor;
}  // namespace engine::ui

namespace game {

/// The number of the level being played, the level bar's labels and its progress indicator.
class LevelProgress : public engine::Component {
public:
    static LevelProgress* Instance;
    engine::ui::TextLabel* CurrentText = nullptr;
    engine::ui::TextLabel* NextText = nullptr;
    engine::ui::Progressor* progressor = nullptr;
    int32_t CurrentLevel = 1;

    void Awake() override;
    void OnDestroy() override;

    /// Labels, bar at 0 running to `max`.
    void StartProgress(int max);
    /// Animates the bar to `value`.
    void SetProgress(float value);
    void BonusLevelProgress() {}
};

}  // namespace game
