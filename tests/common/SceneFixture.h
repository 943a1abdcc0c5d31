#pragma once
// Base fixture: a clean engine per test, torn down afterwards so no callback outlives it.
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <functional>

namespace testing_support {

class SceneFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    void SetUp() override { engine::Engine::Get().Reset(1); }
    void TearDown() override { engine::Engine::Get().Reset(1); }

    /// Registers `build` as scene 0 and loads it at once.
    engine::Scene& LoadScene(std::function<void(engine::Scene&)> build, int index = 0) {
        engine::Engine::Get().scenes().Register(index, "Test", std::move(build));
        engine::Engine::Get().scenes().LoadScene(index);
        return *engine::Engine::Get().scenes().ActiveScene();
    }
    void Frames(int n) { engine::Engine::Get().StepFrames(n, kFrame); }
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
};

}  // namespace testing_support
