/*
 * Runs the timer on simulated frames and compares its label and its total of seconds. StartTimer
 * begins a chain of one-second ticks that follows game time, so stopping time holds the count and
 * StopTimer ends the chain. The last test covers which timer the shared Instance points to.
 */
#include "game/shell/Timer.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/TextLabel.h"

#include "common/SceneFixture.h"

#include <gtest/gtest.h>

using game::Timer;

namespace {

class TimerTest : public testing_support::SceneFixture {
protected:
    Timer* timer = nullptr;
    engine::ui::TextLabel* label = nullptr;

    void SetUp() override {
        SceneFixture::SetUp();
        LoadScene([this](engine::Scene& s) {
            auto& o = s.CreateObject("Timer");
            label = o.AddComponent<engine::ui::TextLabel>();
            timer = o.AddComponent<Timer>();
            timer->TimerText = label;
        });
    }
    // Quarter-second frames land the one-second ticks exactly.
    void Run(int seconds) { engine::Engine::Get().StepFrames(seconds * 4, 0.25f); }
};

TEST_F(TimerTest, ShowsMinutesAndSecondsWithoutHours) {
    timer->StartTimer();
    EXPECT_EQ(label->text, "00:00");
    struct Mark {
        int at;
        const char* text;
    };
    // Times are counted from the start, so the loop runs just the difference to the previous mark.
    // At 3661 s the label drops the hour and shows 01:01, while the total keeps all 3661.
    const Mark marks[] = {{1, "00:01"},    {59, "00:59"},   {60, "01:00"},
                          {3599, "59:59"}, {3600, "00:00"}, {3661, "01:01"}};
    int now = 0;
    for (const Mark& m : marks) {
        Run(m.at - now);
        now = m.at;
        EXPECT_EQ(label->text, m.text) << m.at;
    }
    EXPECT_EQ(timer->totaltime, 3661);
}

TEST_F(TimerTest, StopsCleanlyAndStandsStillWithTime) {
    timer->StartTimer();
    engine::Time::timeScale = 0.0f;
    Run(5);
    EXPECT_EQ(label->text, "00:00");
    engine::Time::timeScale = 1.0f;
    Run(3);
    EXPECT_EQ(label->text, "00:03");
    timer->StopTimer();
    Run(5);
    EXPECT_EQ(timer->totaltime, 3);
    EXPECT_FALSE(timer->IsInvoking("TimeTicking"));  // the chain has ended
    // Cleared so that the text can come back only through TimerComplete.
    label->text = "";
    timer->TimerComplete();
    EXPECT_EQ(label->text, "00:03");

    timer->TimerText = nullptr;  // no label: nothing to write, nothing breaks
    timer->UpdateTimeOnText(5);
}

TEST_F(TimerTest, RestartWhileATickIsPendingCountsTwicePerSecond) {
    timer->StartTimer();
    engine::Engine::Get().StepFrames(2, 0.25f);
    // Starting again does not cancel the pending tick. The first chain ticks at 1.0 and 2.0 s, the
    // second at 1.5 and 2.5 s, which makes 4 by the end of the run.
    timer->StartTimer();  // the first chain's tick is still pending
    Run(2);
    EXPECT_EQ(timer->totaltime, 4);
}

TEST_F(TimerTest, InstanceIsTheFirstTimerUntilItIsDestroyed) {
    EXPECT_EQ(Timer::Instance, timer);
    auto& second = engine::CreateObject("Second");
    auto* other = second.AddComponent<Timer>();
    EXPECT_EQ(Timer::Instance, timer);
    engine::Destroy(&timer->gameObject());
    // The second timer is still alive but does not move up; the place stays empty until a new
    // timer is added.
    EXPECT_EQ(Timer::Instance, nullptr);
    auto& third = engine::CreateObject("Third");
    EXPECT_EQ(Timer::Instance, third.AddComponent<Timer>());
    (void)other;
}

}  // namespace
