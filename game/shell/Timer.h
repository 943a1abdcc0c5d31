#pragma once
// Minutes and seconds since StartTimer, "MM:SS", advancing once per second of game time.
#include "engine/core/Component.h"

#include <chrono>
#include <cstdint>

namespace engine::ui {
class TextLabel;
}

namespace game {

class Timer : public engine::Component {
public:
    static Timer* Instance;
    engine::ui::TextLabel* TimerText = nullptr;
    std::chrono::seconds timespan{0};
    int32_t totaltime = 0;
    bool start = false;

    Timer();

    void StartTimer();
    void StopTimer();
    void TimerComplete();
    void TimeTicking();
    void UpdateTimeOnText(int32_t time);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace game
