#include "game/foundation/SaveSystem.h"

#include "common/SceneFixture.h"
#include "engine/platform/Preferences.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using game::DateKind;
using game::DateTime;

namespace {

class SaveSystem : public ::testing::Test {
protected:
    void SetUp() override { testing_support::ResetPlatform(); }
    void TearDown() override { testing_support::ResetPlatform(); }
    engine::Preferences& prefs = engine::Preferences::Get();
};

TEST_F(SaveSystem, LoadOfAbsentKeyStoresTheDefault) {
    EXPECT_EQ(game::SaveSystem::Load("Level", 1), 1);
    EXPECT_TRUE(game::SaveSystem::KeyExists("Level"));
    EXPECT_EQ(prefs.KindOf("Level"), engine::Preferences::Kind::Int);
    EXPECT_EQ(prefs.GetInt("Level"), 1);

    EXPECT_FLOAT_EQ(game::SaveSystem::Load("Money", 0.0f), 0.0f);
    EXPECT_EQ(prefs.KindOf("Money"), engine::Preferences::Kind::Float);
    EXPECT_EQ(game::SaveSystem::Load("NameAND0", ""), "");
    EXPECT_EQ(prefs.KindOf("NameAND0"), engine::Preferences::Kind::String);
}

TEST_F(SaveSystem, LoadOfPresentKeyIgnoresTheDefault) {
    game::SaveSystem::Save("Money", 20.0f);
    EXPECT_FLOAT_EQ(game::SaveSystem::Load("Money", 500.0), 20.0f);
    game::SaveSystem::Save("Level", 7);
    EXPECT_EQ(game::SaveSystem::Load("Level", 1), 7);
    game::SaveSystem::Save("AND3", "com.example.game");
    EXPECT_EQ(game::SaveSystem::Load("AND3", "x"), "com.example.game");
    EXPECT_EQ(prefs.GetFloat("Money"), 20.0f);  // untouched by the loads
}

TEST_F(SaveSystem, BooleansAreOneAndZeroAndOnlyOneReadsTrue) {
    EXPECT_TRUE(game::SaveSystem::Load("Sounds", true));
    EXPECT_EQ(prefs.GetInt("Sounds"), 1);
    EXPECT_TRUE(game::SaveSystem::Load("Sounds", false));

    EXPECT_FALSE(game::SaveSystem::Load("RateUsDone", false));
    EXPECT_EQ(prefs.GetInt("RateUsDone", -1), 0);

    game::SaveSystem::Save("Player1", true);
    EXPECT_EQ(prefs.GetInt("Player1"), 1);
    game::SaveSystem::Save("Player1", false);
    EXPECT_EQ(prefs.GetInt("Player1"), 0);

    for (int stored : {2, -1, 0, 100}) {
        prefs.SetInt("Flag", stored);
        EXPECT_FALSE(game::SaveSystem::Load("Flag", true)) << stored;
    }
}

TEST_F(SaveSystem, DeleteFileRemovesEveryKeyAndLoadsStoreDefaultsAgain) {
    game::SaveSystem::Save("Level", 5);
    game::SaveSystem::Save("Money", 12.5f);
    game::SaveSystem::Save("First", "x");
    game::SaveSystem::DeleteFile();
    for (const char* k : {"Level", "Money", "First"})
        EXPECT_FALSE(game::SaveSystem::KeyExists(k)) << k;
    EXPECT_EQ(game::SaveSystem::Load("Level", 1), 1);
    EXPECT_EQ(prefs.GetInt("Level"), 1);
}

// Known serial values of the standard binary date encoding.
TEST_F(SaveSystem, DateSerialValuesMatchTheEncoding) {
    const DateTime epochUtc = DateTime::FromUnixSeconds(0, DateKind::Utc);
    EXPECT_EQ(epochUtc.ToBinary(), DateTime::kUnixEpochTicks | (int64_t{1} << 62));
    const DateTime unspecified{123456789, DateKind::Unspecified};
    EXPECT_EQ(unspecified.ToBinary(), 123456789);
    DateTime back;
    ASSERT_TRUE(DateTime::FromBinary(epochUtc.ToBinary(), back));
    EXPECT_EQ(back, epochUtc);
    // Ticks past the last representable day are no date.
    EXPECT_FALSE(DateTime::FromBinary(DateTime::kMaxTicks + 1, back));
}

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ"))
            old_ = old, hadOld_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

TEST_F(SaveSystem, LocalDatesAreStoredAsUniversalTicks) {
    ScopedTimeZone tz("XST-3");  // three hours east of UTC, no daylight saving
    // 2026-06-01 12:00 local = 09:00 UTC.
    const DateTime local{DateTime::FromUnixSeconds(1780315200, DateKind::Unspecified).ticks,
                         DateKind::Local};
    const int64_t serial = local.ToBinary();
    EXPECT_LT(serial, 0);  // the local kind lives in the top bit
    const int64_t utcTicks =
        static_cast<int64_t>(static_cast<uint64_t>(serial) & ((uint64_t{1} << 62) - 1));
    EXPECT_EQ(utcTicks, local.ticks - 3 * 3600 * DateTime::kTicksPerSecond);
}

TEST_F(SaveSystem, DatesRoundTripWithTheirKind) {
    ScopedTimeZone tz("EST5EDT,M3.2.0,M11.1.0");
    const int64_t summer = 1782907200;  // 2026-07-01
    const int64_t winter = 1767225600;  // 2026-01-01
    for (int64_t s : {summer, winter, int64_t{0}}) {
        for (DateKind kind : {DateKind::Unspecified, DateKind::Utc, DateKind::Local}) {
            const DateTime d = DateTime::FromUnixSeconds(s, kind);
            game::SaveSystem::Save("When", d);
            EXPECT_EQ(game::SaveSystem::Load("When", DateTime{}), d) << s << " kind " << int(kind);
        }
    }
    // The first day, as local time east of UTC, would fall before year 1 in UTC; it survives.
    ScopedTimeZone east("XST-3");
    const DateTime first{0, DateKind::Local};
    game::SaveSystem::Save("When", first);
    EXPECT_EQ(game::SaveSystem::Load("When", DateTime{5, DateKind::Utc}), first);
}

TEST_F(SaveSystem, DateLoadStoresTheDefaultAndSurvivesAGarbledValue) {
    const DateTime d = DateTime::FromUnixSeconds(1700000000, DateKind::Utc);
    EXPECT_EQ(game::SaveSystem::Load("Seen", d), d);
    EXPECT_EQ(prefs.GetString("Seen"), std::to_string(d.ToBinary()));

    prefs.SetString("Seen", "not a number");
    EXPECT_EQ(game::SaveSystem::Load("Seen", d), d);
    EXPECT_EQ(prefs.GetString("Seen"), "not a number");  // left for whoever can read it
}

}  // namespace
