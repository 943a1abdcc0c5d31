#include "game/shell/Timer.h"

#include "engine/ui/TextLabel.h"

#include <fmt/format.h>

namespace game {

Timer* Timer::Instance = nullptr;

Timer::Timer() {
    RegisterOperation("TimeTicking", [this] { TimeTicking(); });
}

void Timer::Awake() {
    // The first timer keeps the place; OnDestroy clears it, so a destroyed one never stays.
    if (!Instance)
        Instance = this;
}

void Timer::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void Timer::StartTimer() {
    totaltime = 0;
    UpdateTimeOnText(0);
    Invoke("TimeTicking", 1.0f);
    start = true;
}

void Timer::StopTimer() {
    start = false;  // the pending tick finds start false and ends the chain
}

void Timer::TimerComplete() {
    start = false;
    UpdateTimeOnText(totaltime);
}

void Timer::TimeTicking() {
    if (!start)
        return;
    totaltime += 1;
    Invoke("TimeTicking", 1.0f);
    UpdateTimeOnText(totaltime);
}

void Timer::UpdateTimeOnText(int32_t time) {
    if (!TimerText)
        return;
    timespan = std::chrono::seconds(time);
    // Whole hours are not shown: 3600 s reads 00:00.
    const auto minutes = static_cast<int>((timespan.count() / 60) % 60);
    const auto seconds = static_cast<int>(timespan.count() % 60);
    TimerText->text = fmt::format("{:02}:{:02}", minutes, seconds);
}

}  // namespace game
