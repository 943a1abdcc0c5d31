/*
 * Typed values pass through here on their way to and from one shared preferences store. Saves go
 * straight to a store setter. Loads go through LoadAs, which asks for the row in the wanted kind
 * and falls back to the caller's default when the row is absent or cannot be used. Dates take one
 * more step each way: ToBinary packs ticks and kind into a 64-bit number saved as decimal text,
 * and FromBinary unpacks and range-checks it.
 */
#include "game/foundation/SaveSystem.h"

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Preferences.h"

#include <fmt/format.h>

#include <charconv>
#include <type_traits>

namespace game {
namespace {

constexpr uint64_t kKindShift = 62;
constexpr uint64_t kTicksMask = (uint64_t{1} << kKindShift) - 1;
// 2^62, one past the largest tick field. It is well above kMaxTicks, which leaves a gap where
// wrapped negative ticks can be told from real dates.
constexpr int64_t kTicksCeiling = int64_t{1} << kKindShift;
constexpr int64_t kTicksPerDay = 86400 * DateTime::kTicksPerSecond;

engine::Preferences& Store() {
    return engine::Preferences::Get();
}

// Rounds towards minus infinity where C++ division truncates towards zero: -15 / 10 gives -1 with
// a remainder of -5, the signs differ, so the result is -2.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Ticks before 1970 make the difference negative; flooring puts half a second before the epoch in
// second -1, not in second 0.
int64_t OffsetTicksAtUtc(int64_t utcTicks) {
    const int64_t unix = FloorDiv(utcTicks - DateTime::kUnixEpochTicks, DateTime::kTicksPerSecond);
    return engine::clock::LocalOffsetSeconds(unix) * DateTime::kTicksPerSecond;
}

}  // namespace

int64_t DateTime::ToBinary() const {
    if (kind == DateKind::Local) {
        // The offset in force at that wall-clock time: first guess with the offset at the
        // same number read as UTC, then correct once.
        const int64_t guess = ticks - OffsetTicksAtUtc(ticks);
        int64_t utc = ticks - OffsetTicksAtUtc(guess);
        // Near 0001-01-01 a zone ahead of UTC gives negative ticks: 0 at one hour ahead becomes
        // -36,000,000,000. Adding 2^62 brings it back into the low 62 bits; left negative, its
        // sign bits would overwrite the kind.
        if (utc < 0)
            utc += kTicksCeiling;
        return static_cast<int64_t>(static_cast<uint64_t>(utc) | (uint64_t{2} << kKindShift));
    }
    // The other kinds are 0 and 1, so their ticks are stored unshifted and the serial is never
    // negative.
    return static_cast<int64_t>((static_cast<uint64_t>(ticks) & kTicksMask) |
                                (static_cast<uint64_t>(kind) << kKindShift));
}

bool DateTime::FromBinary(int64_t serial, DateTime& out) {
    const auto bits = static_cast<uint64_t>(serial);
    // The shift is done on the unsigned value, so the top two bits come down as 0 to 3 with no
    // copies of the sign.
    const uint64_t kindBits = bits >> kKindShift;
    int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    if (kindBits >= 2) {  // local (3 marks a local time in a repeated daylight-saving hour)
        // Undoes the wrap made by ToBinary. Only the last day below 2^62 counts as negative, which
        // is enough for a zone offset and far above any valid date.
        if (ticks > kTicksCeiling - kTicksPerDay)
            ticks -= kTicksCeiling;
        // The offset is added before the range check, because UTC ticks just below zero can still
        // be a valid local time.
        ticks += OffsetTicksAtUtc(ticks);
        if (ticks < 0 || ticks > kMaxTicks)
            return false;
        out = DateTime{ticks, DateKind::Local};
        return true;
    }
    // The mask already rules out negative ticks, so only the upper bound needs a test. On failure
    // `out` is left untouched.
    if (ticks > kMaxTicks)
        return false;
    out = DateTime{ticks, kindBits == 1 ? DateKind::Utc : DateKind::Unspecified};
    return true;
}

// No zone offset is applied: for a Local date the seconds must already be counted on the wall
// clock.
DateTime DateTime::FromUnixSeconds(int64_t seconds, DateKind kind) {
    return DateTime{kUnixEpochTicks + seconds * kTicksPerSecond, kind};
}

bool SaveSystem::AllSaved() {
    return Store().allSaved();
}

std::string SaveSystem::SaveError() {
    return Store().saveError();
}

void SaveSystem::Checkpoint() {
    Store().Checkpoint();
}

bool SaveSystem::KeyExists(const std::string& key) {
    return Store().HasKey(key);
}

namespace {

// Every type but int32_t and float maps to String, so LoadAs is only meant for those two and
// std::string.
template <class T>
constexpr engine::Preferences::Kind KindFor() {
    if constexpr (std::is_same_v<T, int32_t>)
        return engine::Preferences::Kind::Int;
    else if constexpr (std::is_same_v<T, float>)
        return engine::Preferences::Kind::Float;
    else
        return engine::Preferences::Kind::String;
}

template <class T>
std::string Shown(const T& v) {
    // Quotes make an empty string or stray spaces visible in the log.
    if constexpr (std::is_same_v<T, std::string>)
        return "\"" + v + "\"";
    else
        return fmt::format("{}", v);
}

// The row read as T. Another numeric kind is taken when it converts exactly; anything else
// gives the default and leaves the row as it is (no write-back) until the game saves a value.
template <class T>
T LoadAs(const std::string& key, const T& Defaultvalue) {
    using Status = engine::Preferences::Reading::Status;
    constexpr auto kind = KindFor<T>();
    const auto r = Store().Read(key, kind);
    switch (r.status) {
        // The default is stored as well as returned, so a first load creates the key.
        case Status::Absent: {
            // Lost to a power cut, the default is written again by the next read.
            const SaveSystem::SyncLater later;
            if constexpr (std::is_same_v<T, int32_t>)
                Store().SetInt(key, Defaultvalue);
            else if constexpr (std::is_same_v<T, float>)
                Store().SetFloat(key, Defaultvalue);
            else
                Store().SetString(key, Defaultvalue);
            return Defaultvalue;
        }
        case Status::Same:
            return std::get<T>(r.value);
        // The row is not rewritten in the new kind here, so the warning comes back on each load
        // until a save replaces it.
        case Status::Converted:
            RB_LOG_WARN("prefs: '{}' holds {}; read as {}", key, r.stored,
                        Shown(std::get<T>(r.value)));
            return std::get<T>(r.value);
        case Status::Unusable:
            break;
    }
    RB_LOG_WARN(
        "prefs: '{}' holds {}, which is no {}; using {} and keeping the row until a new "
        "value is saved",
        key, r.stored,
        kind == engine::Preferences::Kind::Int     ? "32-bit integer"
        : kind == engine::Preferences::Kind::Float ? "float"
                                                   : "text",
        Shown(Defaultvalue));
    return Defaultvalue;
}

}  // namespace

void SaveSystem::Save(const std::string& key, int32_t value) {
    Store().SetInt(key, value);
}

int32_t SaveSystem::Load(const std::string& key, int32_t Defaultvalue) {
    return LoadAs<int32_t>(key, Defaultvalue);
}

void SaveSystem::Save(const std::string& key, bool value) {
    Store().SetInt(key, value ? 1 : 0);
}

bool SaveSystem::Load(const std::string& key, bool Defaultvalue) {
    // Only exactly 1 is true; a stored 2 reads as false.
    return LoadAs<int32_t>(key, Defaultvalue ? 1 : 0) == 1;
}

void SaveSystem::Save(const std::string& key, float value) {
    Store().SetFloat(key, value);
}

float SaveSystem::Load(const std::string& key, float Defaultvalue) {
    return LoadAs<float>(key, Defaultvalue);
}

void SaveSystem::Save(const std::string& key, const std::string& value) {
    Store().SetString(key, value);
}

std::string SaveSystem::Load(const std::string& key, const std::string& Defaultvalue) {
    return LoadAs<std::string>(key, Defaultvalue);
}

void SaveSystem::Save(const std::string& key, const DateTime& value) {
    Store().SetString(key, std::to_string(value.ToBinary()));
}

DateTime SaveSystem::Load(const std::string& key, const DateTime& Defaultvalue) {
    // An absent date is handled before LoadAs so the caller gets its default back as given, not
    // after a trip through the serial form and the zone lookups.
    if (!Store().HasKey(key)) {
        // Named so that it lives to the end of the block; a temporary would be gone before the
        // Save below.
        const SyncLater later;
        Save(key, Defaultvalue);
        return Defaultvalue;
    }
    // If the row cannot be read as text, this is the default's own serial, which is then parsed
    // like a stored one.
    const std::string text = LoadAs<std::string>(key, std::to_string(Defaultvalue.ToBinary()));
    int64_t serial = 0;
    // The whole text must be one number: "123abc" stops early, empty text and a number beyond 64
    // bits set an error, and all of them end in the default.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), serial);
    DateTime date;
    if (ec != std::errc() || end != text.data() + text.size() ||
        !DateTime::FromBinary(serial, date)) {
        // A damaged value is not worth a crash: the caller gets its default, the value stays.
        RB_LOG_WARN("prefs: '{}' holds no date ('{}'); using the default", key, text);
        return Defaultvalue;
    }
    return date;
}

void SaveSystem::DeleteKey(const std::string& key) {
    Store().DeleteKey(key);
}

void SaveSystem::DeleteFile() {
    Store().DeleteAll();
}

}  // namespace game
