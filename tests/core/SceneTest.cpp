/*
 * Loads a scene holding one logging component, steps the engine a single frame and compares the
 * whole log, so a missing, repeated or misplaced callback fails the test.
 */
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

namespace {
struct Probe : engine::Component {
    // Borrowed, not owned: the test reads the entries from its own vector.
    std::vector<std::string>* log;
    std::string id;
    Probe(std::vector<std::string>* l, std::string i) : log(l), id(std::move(i)) {}
    void Awake() override { log->push_back(id + ".Awake"); }
    void OnEnable() override { log->push_back(id + ".OnEnable"); }
    void Start() override { log->push_back(id + ".Start"); }
    void Update() override { log->push_back(id + ".Update"); }
    void OnDisable() override { log->push_back(id + ".OnDisable"); }
    void OnDestroy() override { log->push_back(id + ".OnDestroy"); }
};
}  // namespace

#include "common/SceneFixture.h"
class SceneSmoke : public testing_support::SceneFixture {
protected:
    std::vector<std::string> log;
};
TEST_F(SceneSmoke, Lifecycle) {
    auto& e = engine::Engine::Get();
    e.Reset(1);
    e.scenes().Register(0, "Test", [&](engine::Scene& s) {
        auto& a = s.CreateObject("a");
        a.AddComponent<Probe>(&log, "a");
    });
    e.scenes().LoadScene(0);
    e.Step(1.0f / 60);
    // By the end of one step Start has run, ahead of the first Update.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
}
