/*
 * Checks how typed values go through Load and Save into the preferences store, which the tests
 * also read and write directly to see what was really kept. Loading an absent key stores the
 * default; loading a present one leaves it alone. Dates travel as text holding one 64-bit number,
 * so their tests pin both the encoding and the time zone. The last test plants rows in a database
 * file of its own, opens the store on it, and compares the row on disk before and after loading.
 */
#include "game/foundation/SaveSystem.h"

#include "common/SceneFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using game::DateKind;
using game::DateTime;

namespace {

class SaveSystem : public ::testing::Test {
protected:
    // The store is one shared instance, so it is reset on both sides of a test to keep keys from
    // leaking into the next.
    void SetUp() override { testing_support::ResetPlatform(); }
    void TearDown() override { testing_support::ResetPlatform(); }
    engine::Preferences& prefs = engine::Preferences::Get();
};

TEST_F(SaveSystem, LoadOfAbsentKeyStoresTheDefault) {
    EXPECT_EQ(game::SaveSystem::Load("Level", 1), 1);
    EXPECT_TRUE(game::SaveSystem::KeyExists("Level"));
    // The type of the default picks the stored kind: 1 gives Int, 0.0f below gives Float.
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

    // Only 1 counts as true. The default here is true, so a false result also shows that the
    // default was not used.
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
    // The kind sits in the two bits above the 62 bits of ticks: Utc sets bit 62, Unspecified sets
    // neither, so its serial equals its ticks.
    EXPECT_EQ(epochUtc.ToBinary(), DateTime::kUnixEpochTicks | (int64_t{1} << 62));
    const DateTime unspecified{123456789, DateKind::Unspecified};
    EXPECT_EQ(unspecified.ToBinary(), 123456789);
    DateTime back;
    ASSERT_TRUE(DateTime::FromBinary(epochUtc.ToBinary(), back));
    EXPECT_EQ(back, epochUtc);
    // Ticks past the last representable day are no date.
    EXPECT_FALSE(DateTime::FromBinary(DateTime::kMaxTicks + 1, back));
}

// Sets TZ for the whole process and puts the earlier value back on leaving scope. Two may be
// nested, since the later one is destroyed first and restores what the earlier one had set.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        // The text is copied because setenv may invalidate the pointer from getenv.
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
    // Masks off the two kind bits, leaving the ticks; 12:00 local must come out 3 * 3600 = 10800
    // seconds lower.
    const int64_t utcTicks =
        static_cast<int64_t>(static_cast<uint64_t>(serial) & ((uint64_t{1} << 62) - 1));
    EXPECT_EQ(utcTicks, local.ticks - 3 * 3600 * DateTime::kTicksPerSecond);
}

TEST_F(SaveSystem, DatesRoundTripWithTheirKind) {
    // Summer is four hours behind UTC here and winter five, so converting a local date back must
    // pick the same offset as converting it out.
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
    // This default differs in ticks and kind, so falling back to it could not pass.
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

namespace {

/// Writes one row as another program (or an older build) might have left it.
void PlantRow(const std::filesystem::path& dir, const std::string& key, const char* kind,
              const char* valueSql) {
    // Opening the store once creates the file and its table; it is closed again before a second
    // connection writes the row behind its back.
    engine::Preferences create;
    ASSERT_TRUE(create.Open(dir));
    create.Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
    // The value is spliced in unquoted, so a case can give a real (7.0), an integer (940) or
    // quoted text ('lots').
    const std::string sql =
        "INSERT OR REPLACE INTO prefs VALUES('" + key + "', '" + kind + "', " + valueSql + ")";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

/// The row as it sits on disk: "<kind> <typeof(value)> <value>".
std::string DiskRow(const std::filesystem::path& dir, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_open((dir / "prefs.sqlite3").c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT kind || ' ' || typeof(value) || ' ' || value FROM prefs "
                       "WHERE key = ?1",
                       -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string row;
    if (sqlite3_step(s) == SQLITE_ROW)
        row = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return row;
}

TEST_F(SaveSystem, ARowOfAnotherKindIsConvertedWhenExactElseKeptAsideForTheDefault) {
    enum class As { Int, Float, Bool, Text };
    struct Case {
        const char* key;
        const char* kind;
        const char* valueSql;
        As as;
        double expected;  // what the game reads (bool as 1/0, text unused)
        bool converted;   // false: the default, and the row stays as it was
    };
    // A value is converted only if the wanted type holds it exactly. 7.0 becomes 7, but 7.5 has a
    // fraction, 5000000000 is above the int limit of 2147483647, and 16777217 would round to
    // 16777216 as a float; these give the default instead.
    const Case cases[] = {
        {"Level", "float", "7.0", As::Int, 7, true},
        {"Level", "int", "3.0", As::Int, 3, true},  // an int row holding a real
        {"Money", "int", "940", As::Float, 940, true},
        {"Sounds", "float", "1.0", As::Bool, 1, true},
        {"Level", "int", "5000000000", As::Int, 1, false},
        {"Level", "float", "7.5", As::Int, 1, false},
        {"Level", "float", "1e300", As::Int, 1, false},
        {"Money", "int", "16777217", As::Float, 0, false},  // no float holds it exactly
        {"Money", "float", "1e300", As::Float, 0, false},
        {"Money", "string", "'lots'", As::Float, 0, false},
        {"NameAND0", "int", "5", As::Text, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.kind + " " + c.valueSql);
        // A fresh directory for each case, since several reuse the key Level.
        testing_support::TempDir dir;
        PlantRow(dir.path(), c.key, c.kind, c.valueSql);
        const std::string before = DiskRow(dir.path(), c.key);
        ASSERT_TRUE(prefs.Open(dir.path()));
        std::vector<std::string> lines;
        // Log lines go to this local vector, so capture has to end before it leaves scope.
        engine::log::SetCapture(&lines);
        double got = 0;
        std::string text;
        switch (c.as) {
            case As::Int:
                got = game::SaveSystem::Load(c.key, 1);
                break;
            case As::Float:
                got = game::SaveSystem::Load(c.key, 0.0f);
                break;
            case As::Bool:
                got = game::SaveSystem::Load(c.key, false) ? 1 : 0;
                break;
            case As::Text:
                text = game::SaveSystem::Load(c.key, "none");
                EXPECT_EQ(text, "none");
                break;
        }
        engine::log::SetCapture(nullptr);
        EXPECT_EQ(got, c.expected);
        // Both outcomes log a single line, a conversion as well as a fallback.
        EXPECT_EQ(lines.size(), 1u);
        // Converted or not, a read never rewrites the row: only a new value replaces it.
        EXPECT_EQ(DiskRow(dir.path(), c.key), before);
        if (!c.converted) {
            game::SaveSystem::Save(c.key, 2);
            // Read through a second connection, so the save must already be committed. The new int
            // also replaces the old kind, even for a key that held a float or text.
            EXPECT_EQ(DiskRow(dir.path(), c.key), "int integer 2");
        }
        // Takes the store off the file before the temporary directory goes out of scope.
        prefs.OpenInMemory();
    }
}

}  // namespace
