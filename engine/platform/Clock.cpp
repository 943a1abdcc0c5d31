/*
 * Gives UTC seconds from the system clock or a pinned value, and works out the local time of day
 * from that same reading.
 */
#include "engine/platform/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>

namespace engine::clock {
namespace {
std::optional<double> gFixed;
}

double NowUtcSeconds() {
    if (gFixed)
        return *gFixed;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int64_t LocalOffsetSeconds(int64_t utcSeconds) {
    const auto t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

double LocalTimeOfDaySeconds() {
    const double now = NowUtcSeconds();
    const double local = now + static_cast<double>(LocalOffsetSeconds(static_cast<int64_t>(now)));
    const double day = 86400.0;
    // Rounding down keeps the result non-negative before 1970 too: local -3600 gives day -1 and
    // 82800 seconds.
    return local - std::floor(local / day) * day;
}

void SetFixedUtc(double utcSeconds) {
    gFixed = utcSeconds;
}

void ClearFixed() {
    gFixed.reset();
}

}  // namespace engine::clock
