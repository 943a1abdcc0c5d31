#pragma once
// Typed get-or-default access to the preferences store. Booleans are stored as 1/0, dates as
// the decimal text of their 64-bit serial value.
#include "engine/platform/Preferences.h"

#include <cstdint>
#include <string>

namespace game {

enum class DateKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

/// A date: 100-nanosecond ticks since 0001-01-01 00:00 on the date's own clock (wall-clock
/// ticks for a local date), and which clock that is.
struct DateTime {
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    /// Ticks from 0001-01-01 to 1970-01-01.
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    int64_t ticks = 0;
    DateKind kind = DateKind::Unspecified;

    bool operator==(const DateTime&) const = default;

    /// The serial value: ticks in the low 62 bits (a local date's counted in UTC), kind in the
    /// top two.
    int64_t ToBinary() const;
    /// Inverse of ToBinary; false when the value holds no valid date.
    static bool FromBinary(int64_t serial, DateTime& out);
    static DateTime FromUnixSeconds(int64_t seconds, DateKind kind);
};

class SaveSystem {
public:
    /// Saves made while a Batch lives reach the disk together when it ends, all or nothing:
    /// the coins and the level of a claim, an upgrade and its price. Batches nest.
    using Batch = engine::Preferences::Batch;
    /// Saves made while one lives hold nothing the player's progress hangs on (a copy of
    /// remote data, a prompt's counter): they wait for no sync of their own and reach the
    /// disk with the next save that does. Defaults written back by Load are saved this way.
    using SyncLater = engine::Preferences::SyncLater;

    /// True while the disk holds everything saved so far.
    static bool AllSaved();
    /// Why saving fails, empty while it works.
    static std::string SaveError();
    /// Writes what is pending and folds the journal into the main file (the application
    /// going to the background, where it may be ended without notice).
    static void Checkpoint();

    static bool KeyExists(const std::string& key);

    static void Save(const std::string& key, int32_t value);
    static int32_t Load(const std::string& key, int32_t Defaultvalue);

    static void Save(const std::string& key, bool value);
    static bool Load(const std::string& key, bool Defaultvalue);

    static void Save(const std::string& key, float value);
    static float Load(const std::string& key, float Defaultvalue);
    // A double literal (500.0) means the float pair; without these it would be ambiguous.
    static void Save(const std::string& key, double value) { Save(key, static_cast<float>(value)); }
    static float Load(const std::string& key, double Defaultvalue) {
        return Load(key, static_cast<float>(Defaultvalue));
    }

    static void Save(const std::string& key, const std::string& value);
    static std::string Load(const std::string& key, const std::string& Defaultvalue);
    // A string literal would otherwise pick the bool overload.
    static void Save(const std::string& key, const char* value) { Save(key, std::string(value)); }
    static std::string Load(const std::string& key, const char* Defaultvalue) {
        return Load(key, std::string(Defaultvalue));
    }

    static void Save(const std::string& key, const DateTime& value);
    static DateTime Load(const std::string& key, const DateTime& Defaultvalue);

    static void DeleteKey(const std::string& key);
    /// Removes every key from the store.
    static void DeleteFile();
};

}  // namespace game
