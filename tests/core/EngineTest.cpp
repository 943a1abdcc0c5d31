// The frame loop's systems: stepped in their order, whenever they joined.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Traced : engine::System {
    Traced(engine::SystemOrder order, std::string name, std::vector<std::string>& trace)
        : System(order), name_(std::move(name)), trace_(trace) {}
    void Input() override {
        trace_.push_back(name_);
        if (onInput)
            onInput();
    }
    std::function<void()> onInput;

private:
    std::string name_;
    std::vector<std::string>& trace_;
};

class SystemOrderTest : public testing::Test {
protected:
    void SetUp() override { engine::Engine::Get().Reset(); }
    void TearDown() override {
        for (Traced* s : {&render, &input, &ui, &physics})
            engine::Engine::Get().RemoveSystem(s);
    }
    // Only what this test added, in the order it ran.
    std::vector<std::string> Frame() {
        trace.clear();
        engine::Engine::Get().Step(1.0f / 60.0f);
        return trace;
    }
    std::vector<std::string> trace;
    Traced render{engine::SystemOrder::Render, "render", trace};
    Traced input{engine::SystemOrder::Input, "input", trace};
    Traced ui{engine::SystemOrder::Ui, "ui", trace};
    Traced physics{engine::SystemOrder::Physics, "physics", trace};
};

using Trace = std::vector<std::string>;

TEST_F(SystemOrderTest, SystemsRunInTheirOrderWheneverTheyJoined) {
    engine::Engine& e = engine::Engine::Get();
    e.AddSystem(&render);
    e.AddSystem(&ui);
    e.AddSystem(&input);
    e.AddSystem(&input);  // once only
    EXPECT_EQ(Frame(), (Trace{"input", "ui", "render"}));
}

TEST_F(SystemOrderTest, JoiningOrLeavingDuringAWalkRunsEachSystemAtMostOnce) {
    engine::Engine& e = engine::Engine::Get();
    e.AddSystem(&ui);
    e.AddSystem(&render);
    // Joins from a hook: one placed later runs in this same walk, one placed earlier from
    // the next frame on; the system whose hook it is never runs twice.
    ui.onInput = [&] {
        e.AddSystem(&physics);
        e.AddSystem(&input);
    };
    EXPECT_EQ(Frame(), (Trace{"ui", "physics", "render"}));
    ui.onInput = nullptr;
    EXPECT_EQ(Frame(), (Trace{"input", "ui", "physics", "render"}));

    // Leaving from a hook (the first system, itself) skips no one.
    input.onInput = [&] { e.RemoveSystem(&input); };
    EXPECT_EQ(Frame(), (Trace{"input", "ui", "physics", "render"}));
    EXPECT_EQ(Frame(), (Trace{"ui", "physics", "render"}));
    // One that has run already leaves while a later one runs.
    physics.onInput = [&] { e.RemoveSystem(&ui); };
    EXPECT_EQ(Frame(), (Trace{"ui", "physics", "render"}));
    EXPECT_EQ(Frame(), (Trace{"physics", "render"}));
}

}  // namespace
