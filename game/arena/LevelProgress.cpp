#include "game/arena/LevelProgress.h"

namespace game {

LevelProgress* LevelProgress::Instance = nullptr;

void LevelProgress::Awake() {
    Instance = this;
}

void LevelProgress::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void LevelProgress::StartProgress(int max) {
    to_ = static_cast<float>(max);
}

void LevelProgress::SetProgress(float) {}

float LevelProgress::ProgressTo() const {
    return to_;
}

}  // namespace game
