// Recording a fight and playing it back in the same process: a person's input (stick,
// attacks, a counter, a pause) and the bot's, the same hashes both times, and a changed
// tunable found at the frame where it first changes the fight.
#include "app/InputReplayer.h"

#include "app/Headless.h"
#include "app/InputRecorder.h"
#include "app/KeyboardPlay.h"
#include "app/Recording.h"
#include "app/Session.h"
#include "common/SceneFixture.h"
#include "engine/ads/SimulatedAds.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiSystem.h"
#include "game/player/CombatScript.h"
#include "game/player/MovementInput.h"
#include "game/scenes/HudContent.h"
#include "game/scenes/MenuContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using engine::Input;
using engine::Key;
using Poke = std::function<void()>;

constexpr uint64_t kSeed = 5;

engine::SceneObject* Find(const char* name) {
    engine::Scene* scene = engine::Engine::Get().scenes().ActiveScene();
    return scene ? scene->Find(name) : nullptr;
}

glm::vec2 CentreOf(engine::SceneObject& obj) {
    return engine::ui::RectOf(obj).worldRect().center();
}

/// What a person does, frame by frame (called before the numbered frame): accepts the ad
/// network's privacy question and closes its welcome ad, then, counting from the frame the
/// screen is free, pushes the stick and sweeps it round, attacks and counters by key, pauses
/// and resumes.
class HumanInput {
public:
    void operator()(int64_t frame) {
        engine::ads::SimulatedAds* net = engine::ads::SimulatedAds::Current();
        if (net && net->isPrivacyDialogOpen() && net->privacyAcceptButton()) {
            if (frame % 10 == 0)
                engine::ui::Ui().Tap(CentreOf(net->privacyAcceptButton()->gameObject()));
            return;
        }
        if (net && net->isAdOpen()) {
            adSeen_ = true;
            if (net->canClose() && net->closeButton() && frame % 10 == 0)
                engine::ui::Ui().Tap(CentreOf(net->closeButton()->gameObject()));
            return;
        }
        if (!adSeen_)
            return;  // the welcome ad is still to come
        if (free_ < 0)
            free_ = frame;
        Act(frame - free_);
    }
    /// The first frame with nothing of the ad network on screen.
    int64_t freeFrame() const { return free_; }

private:
    void Act(int64_t t) {
        engine::SceneObject* stick = Find(game::hud::kStick);
        if (stick && t >= 20 && t <= 80) {
            const glm::vec2 centre = CentreOf(*stick);
            const float radius = engine::ui::RectOf(*stick).worldRect().size().x * 0.4f;
            const float angle = 0.05f * static_cast<float>(t - 20);
            const glm::vec2 at = centre + radius * glm::vec2(std::sin(angle), std::cos(angle));
            if (t == 20)
                engine::ui::Ui().Press(at, 1);
            else if (t == 80)
                engine::ui::Ui().Release(at, 1);
            else if (t % 5 == 0)
                engine::ui::Ui().Drag(at, 1);
        }
        auto key = [t](Key k, int64_t at) {
            if (t == at)
                Input::SetKey(k, true);
            if (t == at + 2)
                Input::SetKey(k, false);
        };
        for (int64_t at : {90, 108, 126, 200, 220, 240})
            key(Key::J, at);
        key(Key::K, 140);
        key(Key::Escape, 160);  // pause
        key(Key::Escape, 180);  // resume
    }

    bool adSeen_ = false;
    int64_t free_ = -1;
};

class InputReplayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ResetPlatform();
        Input::Reset();
        engine::Engine::Get().AddSystem(&keys_);
    }
    void TearDown() override {
        engine::Engine::Get().Reset(1);
        engine::Engine::Get().RemoveSystem(&keys_);
        Input::Reset();
        testing_support::ResetPlatform();
    }

    /// A window-like run opening in the fight, fed by `input`, recorded into `file`; `poke`
    /// runs before frame `pokeFrame`, `look` after every frame.
    void Record(const std::string& file, const app::RunSpec& run, int frames, int hashEvery,
                const std::function<void(int64_t)>& input, int pokeFrame = -1,
                const Poke& poke = {}, const std::function<void()>& look = {}) {
        testing_support::ResetPlatform();
        Input::Reset();
        app::InputRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Start(file, run, kSeed, hashEvery, error)) << error;
        app::Session session(run, kSeed, true);
        for (int i = 0; i < frames; ++i) {
            const int64_t next = engine::Time::frameCount + 1;
            if (input)
                input(next);
            if (next == pokeFrame && poke)
                poke();
            session.BeforeStep();
            engine::Engine::Get().Step(app::kFixedFrameSeconds);
            if (const auto result = session.AfterStep()) {
                recorder.Result(*result);
                if (run.autoplay)
                    break;  // the bot's level is over
            }
            if (look)
                look();
        }
        app::FinishHeadless(session, &recorder, nullptr, false);
        recorder.End();
    }

    app::Recording Read(const std::string& file) {
        std::string error;
        std::optional<app::Recording> rec = app::ReadRecording(file, app::EditorDataHash(), error);
        EXPECT_TRUE(rec) << error;
        return rec.value_or(app::Recording{});
    }

    /// Plays `file` back; returns the first difference (empty when there is none).
    std::string Replay(const std::string& file, int pokeFrame = -1, const Poke& poke = {}) {
        const app::Recording rec = Read(file);
        testing_support::ResetPlatform();
        Input::Reset();
        app::RestorePreferences(rec.header, engine::Preferences::Get());
        app::InputReplayer replayer(rec);
        replayer.Begin();
        app::Session session(rec.header.run, rec.header.seed, false);
        if (poke) {
            app::StepHeadless(session, nullptr, &replayer, pokeFrame - 1, false, false);
            poke();
        }
        app::StepHeadless(session, nullptr, &replayer, -1, false, false);
        app::FinishHeadless(session, nullptr, &replayer, false);
        EXPECT_TRUE(replayer.finished() || !replayer.divergence().empty());
        return replayer.divergence();
    }

    testing_support::TempDir dir_;
    app::KeyboardPlay keys_;
};

app::RunSpec FightInAWindow() {
    app::RunSpec run;
    run.mode = "window";
    run.scene = "fight";
    return run;
}

void FasterPlayer() {
    ASSERT_TRUE(game::CombatScript::Instance);
    game::CombatScript::Instance->movementInput->movementSpeed *= 1.5f;
}

TEST_F(InputReplayerTest, APersonsFightReplaysToTheSameHashesAndResult) {
    const std::string file = (dir_.path() / "human.jsonl").string();
    HumanInput human;
    glm::vec3 start{0.0f}, later{0.0f};
    int hits = 0;
    bool pausedSeen = false;
    bool bound = false;
    engine::ScopedConnection hitsSeen;
    auto look = [&] {
        game::CombatScript* combat = game::CombatScript::Instance;
        if (!combat || human.freeFrame() < 0)
            return;
        const int64_t t = engine::Time::frameCount - human.freeFrame();
        if (!bound) {
            hitsSeen = combat->OnHit.AddListener([&hits](game::EnemyScript*) { ++hits; });
            bound = true;
        }
        if (t == 19)
            start = combat->transform().position();
        if (t == 80)
            later = combat->transform().position();
        if (t == 170) {
            engine::SceneObject* resume = Find(game::menu::kResumeButton);
            pausedSeen = resume && resume->activeInHierarchy();
        }
    };
    Record(file, FightInAWindow(), 900, 60, std::ref(human), -1, {}, look);
    // The input did what a person meant: the fighter walked, hit, and the game paused.
    ASSERT_GT(human.freeFrame(), 0);
    EXPECT_LT(human.freeFrame(), 600);
    EXPECT_GT(glm::distance(start, later), 1.0f);
    EXPECT_GT(hits, 0);
    EXPECT_TRUE(pausedSeen);
    hitsSeen.Disconnect();

    const app::Recording rec = Read(file);
    EXPECT_EQ(rec.hashes.size(), 900u / 60u);
    EXPECT_TRUE(rec.ended);
    ASSERT_EQ(rec.results.size(), 1u);  // the level still in play when the run stopped
    EXPECT_NE(rec.results.begin()->second.find("\"unfinished\""), std::string::npos);
    EXPECT_EQ(Replay(file), "");
}

TEST_F(InputReplayerTest, ABotLevelReplaysWithoutTheBot) {
    const std::string file = (dir_.path() / "bot.jsonl").string();
    app::RunSpec run;
    run.autoplay = true;
    run.scene = "game";
    Record(file, run, 20000, 60, {});
    const app::Recording rec = Read(file);
    ASSERT_EQ(rec.results.size(), 1u);
    EXPECT_NE(rec.results.begin()->second.find("\"won\""), std::string::npos);
    EXPECT_FALSE(rec.inputs.empty());  // the bot's taps and stick are in the file
    EXPECT_EQ(Replay(file), "");
}

TEST_F(InputReplayerTest, AChangedTunableIsNamedAtTheFirstFrameItChangesTheFight) {
    // Both runs hashed every frame: where they first part is where a replay must stop.
    const std::string same = (dir_.path() / "same.jsonl").string();
    const std::string faster = (dir_.path() / "faster.jsonl").string();
    HumanInput first;
    Record(same, FightInAWindow(), 900, 1, std::ref(first));
    ASSERT_GT(first.freeFrame(), 0);
    const int kPokeFrame = static_cast<int>(first.freeFrame()) + 40;  // the stick is held then
    HumanInput second;
    Record(faster, FightInAWindow(), 900, 1, std::ref(second), kPokeFrame, FasterPlayer);
    const app::Recording a = Read(same);
    const app::Recording b = Read(faster);
    int64_t firstFrame = -1;
    size_t firstPart = 0;
    for (const auto& [frame, hash] : a.hashes) {
        const auto other = b.hashes.find(frame);
        ASSERT_NE(other, b.hashes.end());
        if (hash == other->second)
            continue;
        firstFrame = frame;
        while (hash[firstPart] == other->second[firstPart])
            ++firstPart;
        break;
    }
    ASSERT_GE(firstFrame, kPokeFrame);
    EXPECT_LE(firstFrame, kPokeFrame + 2);
    const std::string part(game::FightPartName(static_cast<game::FightPart>(firstPart)));
    EXPECT_EQ(part, "fighters");

    const std::string line = Replay(same, kPokeFrame, FasterPlayer);
    EXPECT_EQ(
        line.rfind(
            "replay diverged at frame " + std::to_string(firstFrame) + ": " + part + " differ", 0),
        0u)
        << line;

    // Hashed every 60 frames (the default), the replay stops at the first hash after it.
    const std::string sparse = (dir_.path() / "sparse.jsonl").string();
    HumanInput third;
    Record(sparse, FightInAWindow(), 900, 60, std::ref(third));
    const int64_t due = (firstFrame + 59) / 60 * 60;
    const std::string late = Replay(sparse, kPokeFrame, FasterPlayer);
    EXPECT_EQ(late.rfind("replay diverged at frame " + std::to_string(due) + ": ", 0), 0u) << late;
    EXPECT_EQ(Replay(sparse), "");
}

}  // namespace
