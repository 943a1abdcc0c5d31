/*
 * Collects the gaps between successive clock readings and reduces them to a quantile or mean on
 * request.
 */
#include "engine/render/FrameTimer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

void FrameTimer::Tick(double nowSeconds) {
    // A negative lastTick_ means no earlier boundary, so the first tick after construction or
    // Clear records no gap.
    if (lastTick_ >= 0.0)
        samples_.push_back(nowSeconds - lastTick_);
    lastTick_ = nowSeconds;
}

void FrameTimer::Clear() {
    samples_.clear();
    lastTick_ = -1.0;
}

double FrameTimer::Quantile(double q) const {
    if (samples_.empty())
        return 0.0;
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    // The rank counts from one: for 4 samples, q = 0.5 gives rank 2, index 1; q = 0 gives rank 0,
    // held at index 0.
    const double rank = std::ceil(std::clamp(q, 0.0, 1.0) * double(sorted.size()));
    const size_t i = rank < 1.0 ? 0 : size_t(rank) - 1;
    return sorted[std::min(i, sorted.size() - 1)];
}

double FrameTimer::Mean() const {
    if (samples_.empty())
        return 0.0;
    return std::accumulate(samples_.begin(), samples_.end(), 0.0) / double(samples_.size());
}

}  // namespace engine
