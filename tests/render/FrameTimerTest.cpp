/*
 * Checks the quantiles, mean and last value of frame times, fed in as samples or as clock ticks.
 */
#include "engine/render/FrameTimer.h"

#include <gtest/gtest.h>

TEST(FrameTimer, QuantilesUseNearestRank) {
    engine::FrameTimer t;
    EXPECT_EQ(t.Median(), 0.0);
    t.Tick(10.0);  // starts the clock only
    EXPECT_EQ(t.count(), 0u);
    for (int i = 1; i <= 100; ++i)
        t.AddSample(i * 0.001);
    // With 100 samples the 50th is taken as it is, not averaged with the 51st.
    EXPECT_DOUBLE_EQ(t.Median(), 0.050);
    EXPECT_DOUBLE_EQ(t.Quantile(0.99), 0.099);
    EXPECT_DOUBLE_EQ(t.Quantile(1.0), 0.100);
    EXPECT_DOUBLE_EQ(t.Quantile(0.0), 0.001);
    EXPECT_NEAR(t.Mean(), 0.0505, 1e-12);
    t.Tick(10.016);
    EXPECT_NEAR(t.last(), 0.016, 1e-9);
}
