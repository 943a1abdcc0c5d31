#pragma once
#include "engine/core/Component.h"

#include <cstdint>

namespace engine {
class TextLabel;
class Progressor;
}  // namespace engine

namespace game {

/// The number of the level being played, the level bar's labels and its progress indicator.
class LevelProgress : public engine::Component {
public:
    static LevelProgress* Instance;
    engine::TextLabel* CurrentText = nullptr;
    engine::TextLabel* NextText = nullptr;
    engine::Progressor* progressor = nullptr;
    int32_t CurrentLevel = 1;

    void Awake() override;
    void OnDestroy() override;

    /// Labels, bar at 0 running to `max`.
    void StartProgress(int max);
    /// Animates the bar to `value`.
    void SetProgress(float value);
    void BonusLevelProgress() {}
    /// The bar's to-value: the level's enemy total.
    float ProgressTo() const;
    /// The value the bar shows or is animating to.
    float ProgressValue() const;

private:
    float to_ = 0.0f;
    float value_ = 0.0f;
};

}  // namespace game
