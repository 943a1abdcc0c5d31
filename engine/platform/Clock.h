#pragma once
// The wall clock, for the few things that must know the real date (reminders, saved dates).
// Game code reads it only through here; tests pin it with SetFixedUtc.
#include <cstdint>

namespace engine::clock {

/// Seconds since 1970-01-01 00:00 UTC (with fractions).
double NowUtcSeconds();
/// Offset of local time from UTC, in seconds, at the given UTC instant.
int64_t LocalOffsetSeconds(int64_t utcSeconds);
/// Seconds elapsed since local midnight, now.
double LocalTimeOfDaySeconds();
/// Pins the clock at `utcSeconds` (tests); ClearFixed returns to the system clock.
void SetFixedUtc(double utcSeconds);
void ClearFixed();

}  // namespace engine::clock
