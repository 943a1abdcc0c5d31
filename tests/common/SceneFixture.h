#pragma once
// Base fixture: a clean engine per test, torn down afterwards so no callback outlives it.
// Saved state and reminders start empty and in memory; TempDir gives a real folder.
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Clock.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/Preferences.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace testing_support {

/// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ringbrawl-test-XXXXXX");
        if (char* made = mkdtemp(pattern.data()))
            path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Puts saved state and reminders back to empty, in memory, on the system clock.
inline void ResetPlatform() {
    engine::Preferences::Get().OpenInMemory();
    engine::LocalNotifications::Get().OpenInMemory();
    engine::clock::ClearFixed();
}

class SceneFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    void SetUp() override {
        ResetPlatform();
        engine::Engine::Get().Reset(1);
    }
    void TearDown() override {
        engine::Engine::Get().Reset(1);
        ResetPlatform();
    }

    /// Registers `build` as scene `index` and loads it at once.
    engine::Scene& LoadScene(std::function<void(engine::Scene&)> build, int index = 0) {
        engine::Engine::Get().scenes().Register(index, "Test", std::move(build));
        engine::Engine::Get().scenes().LoadScene(index);
        return *engine::Engine::Get().scenes().ActiveScene();
    }
    void Frames(int n) { engine::Engine::Get().StepFrames(n, kFrame); }
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
};

}  // namespace testing_support
