/*
 * Runs the reminder component in a scene against a notification store in a temporary folder, with
 * the UTC clock pinned so that due times can be compared with fixed figures. Starting the scene
 * fills the store, resuming the application empties it, and moving the pinned clock makes a
 * reminder lapse. The last test leaves the component out and opens the store on damaged list
 * files, which must be set aside and replaced by an empty list.
 */
#include "game/services/NotificationsManager.h"

#include "common/SceneFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Clock.h"
#include "engine/platform/LocalNotifications.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

class NotificationsManager : public testing_support::SceneFixture {
protected:
    // 2026-12-22 21:00:00 UTC, read in UTC so that the time of day is 21 h.
    static constexpr double kNow = 1797973200.0;
    // The zone is set before the scene starts because the schedule depends on the local time of
    // day; tzset makes the C library take up the changed TZ.
    void SetUp() override {
        SceneFixture::SetUp();
        setenv("TZ", "UTC0", 1);
        tzset();
        engine::clock::SetFixedUtc(kNow);
        ASSERT_TRUE(engine::LocalNotifications::Get().Open(dir.path()));
    }
    void TearDown() override {
        SceneFixture::TearDown();
        unsetenv("TZ");
        tzset();
    }
    game::NotificationsManager* StartScene() {
        game::NotificationsManager* m = nullptr;
        LoadScene([&](engine::Scene& s) {
            m = s.CreateObject("Notifications").AddComponent<game::NotificationsManager>();
        });
        Frames(1);
        return m;
    }
    std::vector<engine::Notification> Pending() {
        return engine::LocalNotifications::Get().Pending();
    }
    testing_support::TempDir dir;
};

TEST_F(NotificationsManager, StartSchedulesAPlayAgainReminderAndOneADayForSixDays) {
    auto* m = StartScene();
    EXPECT_EQ(game::NotificationsManager::Instance, m);
    const auto pending = Pending();
    ASSERT_EQ(pending.size(), 7u);
    // T is 75600 s, so the first reminder is expected 97200 s after now and the one for day 1
    // after 162000 s.
    const double T = 21 * 3600.0;  // time of day: the delays count from now, as the schedule says
    std::vector<double> expected = {T + 6 * 3600.0};
    for (int day = 1; day <= 6; ++day)
        expected.push_back(T + day * 86400.0);
    for (size_t i = 0; i < pending.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pending[i].dueUtcSeconds - kNow, expected[i], 1e-3);
        EXPECT_EQ(pending[i].title, "Ringbrawl");
        EXPECT_EQ(pending[i].text, "Champion is Ready!");
        EXPECT_EQ(pending[i].smallIcon, "icon_1");
        EXPECT_EQ(pending[i].largeIcon, "icon_0");
        EXPECT_EQ(pending[i].customData, "");
    }
    // Kept in the data folder: another reader (the --list-notifications run) sees them.
    engine::LocalNotifications reader;
    ASSERT_TRUE(reader.Open(dir.path()));
    EXPECT_EQ(reader.Pending().size(), 7u);
    // Due 27 h after 21:00 on the 22nd, which is midnight at the start of the 24th.
    EXPECT_EQ(engine::LocalNotifications::FormatLine(reader.Pending()[0]),
              "2026-12-24T00:00:00Z\tRingbrawl\tChampion is Ready!");
}

TEST_F(NotificationsManager, AStartCancelsWhatAnEarlierStartLeft) {
    StartScene();
    StartScene();
    // Seven rather than fourteen: the second start removed the first one's reminders before adding
    // its own.
    EXPECT_EQ(Pending().size(), 7u);
}

TEST_F(NotificationsManager, ResumeCancelsEverythingPauseKeepsIt) {
    StartScene();
    engine::Engine::Get().SetApplicationPaused(true);
    EXPECT_EQ(Pending().size(), 7u);
    engine::Engine::Get().SetApplicationPaused(false);
    EXPECT_TRUE(Pending().empty());
    Frames(10);
    EXPECT_TRUE(Pending().empty());  // nothing is scheduled anew
}

TEST_F(NotificationsManager, DailyRewardComesAnHourLaterAndFiredRemindersGo) {
    auto* m = StartScene();
    // The scene start left seven reminders, which must be gone for the single one below to be the
    // reward's.
    engine::LocalNotifications::Get().Initialize(true);
    m->DailyRewardNotification(std::chrono::hours(2));
    auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].text, "Daily Reward is available");
    EXPECT_NEAR(pending[0].dueUtcSeconds - kNow, 3 * 3600.0, 1e-3);
    // One second past the due time; moving the clock alone is enough to drop the reminder.
    engine::clock::SetFixedUtc(kNow + 3 * 3600.0 + 1);
    EXPECT_TRUE(Pending().empty());
}

TEST_F(NotificationsManager, InstanceIsClearedWithItsScene) {
    StartScene();
    engine::Engine::Get().Reset(1);
    EXPECT_EQ(game::NotificationsManager::Instance, nullptr);
}

TEST(LocalNotifications, ADamagedListIsKeptAsideAndAnEmptyOneStarts) {
    const double now = 1'800'000'000.0;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"NotJson", "{not json"},
        {"NotAList", "{\"due\": 5}"},
        // Reminders are posted days ahead; a due time beyond a year is not one of ours.
        {"DueBeyondAYear",
         fmt::format("[{{\"due\": {}, \"title\": \"Ringbrawl\"}}]", now + 400 * 86400.0)},
        {"DueFarBeyondTime", "[{\"due\": 1e300, \"title\": \"Ringbrawl\"}]"},
        // A field of the wrong kind is damage too, never an exception at start.
        {"TitleNotAString", fmt::format("[{{\"due\": {}, \"title\": 5}}]", now + 60)},
        {"DueMissing", "[{\"title\": \"Ringbrawl\"}]"},
        {"EntryNotAnObject", fmt::format("[{{\"due\": {}}}, 7]", now + 60)},
    };
    // This test has no fixture, so it pins the clock itself and has to release it at the end,
    // since the setting is shared by the whole process.
    engine::clock::SetFixedUtc(now);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case keeps the count of set-aside copies at one. The stream in the
        // block below is closed there, and so flushed, before Open reads the file.
        testing_support::TempDir dir;
        { std::ofstream(dir.path() / "notifications.json") << c.bytes; }
        std::vector<std::string> lines;
        engine::log::SetCapture(&lines);
        engine::LocalNotifications n;
        ASSERT_TRUE(n.Open(dir.path()));
        // The capture points at a vector local to this pass, so it is detached before that vector
        // goes.
        engine::log::SetCapture(nullptr);
        EXPECT_TRUE(n.Pending().empty());
        EXPECT_EQ(lines.size(), 1u);
        std::vector<std::filesystem::path> copies;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().starts_with("notifications.json.corrupt-"))
                copies.push_back(e.path());
        ASSERT_EQ(copies.size(), 1u);
        std::ifstream kept(copies[0]);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.bytes);
    }
    engine::clock::ClearFixed();
}

}  // namespace
