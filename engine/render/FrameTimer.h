#pragma once
// Frame durations of the run, for the figures the renderer reports (median, p99).
#include <cstddef>
#include <vector>

namespace engine {

class FrameTimer {
public:
    /// Marks a frame boundary at `nowSeconds`; the first call only starts the clock.
    void Tick(double nowSeconds);
    void AddSample(double seconds) { samples_.push_back(seconds); }
    void Clear();

    size_t count() const { return samples_.size(); }
    /// The q-quantile (0..1) of the recorded frames in seconds, nearest rank; 0 when empty.
    double Quantile(double q) const;
    double Median() const { return Quantile(0.5); }
    double Mean() const;
    double last() const { return samples_.empty() ? 0.0 : samples_.back(); }

private:
    std::vector<double> samples_;
    double lastTick_ = -1.0;
};

}  // namespace engine
