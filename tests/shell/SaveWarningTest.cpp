/*
 * Checks the save warning against a real SQLite file in a temporary directory. One test blocks
 * writes with a lock held by a second connection, and the other reads back a lone copy of the
 * database after the application is paused. The preferences are opened before the warning is
 * built, and a frame runs after each save before the banner is examined.
 */
#include "game/shell/SaveWarning.h"

#include "common/SceneFixture.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "game/foundation/SaveSystem.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

using game::SaveSystem;
using game::SaveWarning;

class SaveWarningTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_TRUE(engine::Preferences::Get().Open(dir.path()));
        // Keeps the wait on a locked database short, so the refused save in the lock test gives up
        // quickly.
        engine::Preferences::Get().SetBusyTimeout(10);
        LoadScene([this](engine::Scene& s) {
            engine::SceneObject& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<engine::ui::Canvas>();
            warning = &SaveWarning::Build(canvas);
        });
        Frames(1);
    }
    testing_support::TempDir dir;
    SaveWarning* warning = nullptr;
};

TEST_F(SaveWarningTest, ShowsOneMessageWhileTheDiskRefusesWritesAndGoesWhenItWorks) {
    EXPECT_FALSE(warning->Banner->activeSelf());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would put it off until this
    // connection's first write, and the save below would go through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    SaveSystem::Save("Level", 2);
    Frames(1);
    EXPECT_TRUE(warning->Banner->activeSelf());
    EXPECT_EQ(warning->Label->text, "progress cannot be saved: database is locked");

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    SaveSystem::Save("Money", 5.0f);
    Frames(1);
    EXPECT_FALSE(warning->Banner->activeSelf());
}

TEST_F(SaveWarningTest, GoingToTheBackgroundFoldsTheJournalIntoTheMainFile) {
    SaveSystem::Save("Level", 9);
    engine::Engine::Get().SetApplicationPaused(true);
    testing_support::TempDir copy;
    // The main file is copied without its journal, so a value still waiting there would be missing
    // from the copy.
    std::filesystem::copy_file(dir.path() / "prefs.sqlite3", copy.path() / "prefs.sqlite3");
    engine::Preferences fromCopy;
    ASSERT_TRUE(fromCopy.Open(copy.path()));
    EXPECT_EQ(fromCopy.GetInt("Level"), 9);
}

}  // namespace
