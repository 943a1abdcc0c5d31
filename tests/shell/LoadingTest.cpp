/*
 * Plays the loading screen through whole scene loads: Build puts a screen together in the loading
 * scene and registers a target scene holding only a marker object, and the tests then step frames
 * until that marker is found in the active scene. Times are read from the engine's game clock. A
 * single load destroys the loading scene with the screen and its label, so after it the tests rely
 * on what the fixture copied out, namely the label's texts and the completion time.
 */
#include "common/SceneFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "game/scenes/LoadingScene.h"
#include "game/shell/Loading.h"
#include "game/shell/MainMenu.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::Loading;
namespace ui = engine::ui;

constexpr int kLoadingIndex = 0;
constexpr int kTargetIndex = 1;
constexpr const char* kTargetMarker = "TargetSceneRoot";

// The defaults give a bar, no extra wait and a load that replaces the loading scene; a test
// changes just what it is about.
struct Options {
    bool slider = true;
    float extraTime = 0.0f;
    bool gameManager = false;
    std::vector<std::string> hints = {"a", "b", "c"};
    engine::LoadSceneMode mode = engine::LoadSceneMode::Single;
};

class LoadingTest : public testing_support::SceneFixture {
protected:
    Loading* loading = nullptr;
    ui::TextLabel* percent = nullptr;
    std::optional<double> completedAt;
    std::vector<std::string> texts;  // every text the percentage label showed

    void Build(const Options& o) {
        engine::Engine::Get().scenes().Register(
            kTargetIndex, "Target", [](engine::Scene& s) { s.CreateObject(kTargetMarker); });
        LoadScene(
            [this, o](engine::Scene& s) {
                engine::SceneObject& canvas = s.CreateObject("Canvas");
                canvas.AddComponent<ui::Canvas>();
                if (o.gameManager)
                    s.CreateObject("GameManager").AddComponent<game::GameManager>();
                loading = canvas.AddComponent<Loading>();
                loading->loadSceneMode = o.mode;
                loading->ExtraTime = o.extraTime;
                loading->Hints = o.hints;
                engine::SceneObject& bg = ui::CreateElement(canvas, "BG");
                ui::RectOf(bg).anchoredPosition = {5.0f, 7.0f};
                loading->BG = bg.AddComponent<ui::Image>();
                loading->BGSprites = {"one", "two"};
                if (o.slider) {
                    auto* slider = ui::CreateElement(canvas, "Bar").AddComponent<ui::Slider>();
                    slider->SetMaxValue(100.0f);
                    slider->SetWholeNumbers(true);
                    loading->bar = slider;
                }
                percent = ui::CreateElement(canvas, "Percent").AddComponent<ui::TextLabel>();
                loading->LoadingText = percent;
                // Noted at the event itself, because the screen may be gone once the target is
                // live.
                loading->OnLoadingComplete.AddListener(
                    [this] { completedAt = engine::Time::time; });
            },
            kLoadingIndex);
        Frames(1);
    }

    bool TargetLive() const {
        engine::Scene* s = engine::Engine::Get().scenes().ActiveScene();
        return s && s->Find(kTargetMarker);
    }
    /// Steps until the target scene is live; the game time then, or -1 after 30 s.
    double RunUntilLive() {
        const double start = engine::Time::time;
        while (!TargetLive() && engine::Time::time - start < 30.0) {
            Frames(1);
            // Once the target is live the loading scene and its label are gone.
            if (TargetLive())
                break;
            // Repeats are dropped, so the size of the list counts changes of the label. A test
            // that loads the game's own loading scene never runs Build, leaves percent null and
            // records nothing.
            if (percent && (texts.empty() || texts.back() != percent->text))
                texts.push_back(percent->text);
        }
        // The result is the time since the call, not the clock's reading: called at 12 s and live
        // at 19 s, it returns 7.
        return TargetLive() ? engine::Time::time - start : -1.0;
    }
};

TEST_F(LoadingTest, SceneGoesLiveAfterTheFixedStepsOfEachPath) {
    struct Case {
        const char* name;
        bool slider;
        float extra;
        double seconds;  // 1 wait + 2 first poll + (1 tween + 2 sweep) + extra + 1 completion
    };
    // With the bar the steps are 1 + 2 + 3 + 0 + 1 = 7 s; without it and with 1.5 s extra they are
    // 1 + 2 + 1.5 + 1 = 5.5 s.
    for (const Case& c : {Case{"slider", true, 0.0f, 7.0}, Case{"no slider", false, 0.0f, 4.0},
                          Case{"slider, extra 1.5 s", true, 1.5f, 8.5},
                          Case{"no slider, extra 1.5 s", false, 1.5f, 5.5}}) {
        SCOPED_TRACE(c.name);
        engine::Engine::Get().Reset(1);
        // A time left from the previous case would satisfy the has_value check without any event
        // in this one.
        completedAt.reset();
        Options o;
        o.slider = c.slider;
        o.extraTime = c.extra;
        Build(o);
        const double start = engine::Time::time;
        loading->StartLoadingLevel(kTargetIndex);
        const double live = RunUntilLive();
        ASSERT_GT(live, 0.0);
        EXPECT_GE(live, c.seconds);
        EXPECT_LT(live, c.seconds + 0.1);
        ASSERT_TRUE(completedAt.has_value());
        EXPECT_NEAR(*completedAt - start, c.seconds, 0.05);
    }
}

TEST_F(LoadingTest, PercentageIsWrittenOnBothPathsAndEndsAtOneHundred) {
    for (bool slider : {true, false}) {
        SCOPED_TRACE(slider ? "slider" : "no slider");
        engine::Engine::Get().Reset(1);
        texts.clear();
        Options o;
        o.slider = slider;
        Build(o);
        loading->StartLoadingLevel(kTargetIndex);
        ASSERT_GT(RunUntilLive(), 0.0);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "100%");
        for (const std::string& t : texts) {
            if (t.empty())
                continue;
            ASSERT_EQ(t.back(), '%') << t;
            EXPECT_EQ(t.find('.'), std::string::npos) << t;  // whole numbers on a whole slider
        }
        if (slider) {
            EXPECT_GT(texts.size(), 10u);  // the sweep counts up, not a jump
        }
    }
}

TEST_F(LoadingTest, SecondLoadDuringALoadIsIgnored) {
    Options o;
    // An additive load keeps the loading scene, so `loading` stays valid after the target is live.
    o.mode = engine::LoadSceneMode::Additive;
    Build(o);
    loading->StartLoadingLevel(kTargetIndex);
    // Past the one-second wait, so the operation exists, yet well before the seven seconds the
    // bar's path takes.
    Seconds(1.5f);
    // The copied shared pointer keeps the first operation alive, so a new one cannot turn up at
    // the same address and pass for it.
    const auto first = loading->async;
    loading->StartLoadingLevel(kTargetIndex);
    // 1.5 s and 9 s together exceed the 7 s path, and would also have let a second load finish had
    // one been started.
    Seconds(9.0f);
    EXPECT_EQ(loading->async, first);
    int targets = 0;
    for (const auto& s : engine::Engine::Get().scenes().loaded())
        targets += s->buildIndex == kTargetIndex;
    EXPECT_EQ(targets, 1);
    // Once a load has finished, the screen (kept by the additive load) may load again.
    loading->StartLoadingLevel(kTargetIndex);
    Seconds(9.0f);
    targets = 0;
    for (const auto& s : engine::Engine::Get().scenes().loaded())
        targets += s->buildIndex == kTargetIndex;
    EXPECT_EQ(targets, 2);
}

TEST_F(LoadingTest, ChangeHintWrapsAndAnEmptyListStaysAtZero) {
    struct Case {
        size_t hints;
        int32_t from, to;
    };
    // With three hints index 2 goes to 0 and 0 goes to 1; with one hint or none the index stays 0.
    for (const Case& c : {Case{3, 2, 0}, Case{3, 0, 1}, Case{1, 0, 0}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.hints * 10 + static_cast<size_t>(c.from));
        engine::Engine::Get().Reset(1);
        Options o;
        o.hints.resize(c.hints, "hint");
        Build(o);
        EXPECT_GE(loading->hintCounter, 0);
        // For an empty list the upper bound would be -1, so it is raised to 0, the index kept
        // then.
        EXPECT_LE(loading->hintCounter, std::max<int32_t>(0, static_cast<int32_t>(c.hints) - 1));
        loading->hintCounter = c.from;
        loading->ChangeHint();
        EXPECT_EQ(loading->hintCounter, c.to);
    }
}

TEST_F(LoadingTest, BackgroundMovesOnlyBesideTheGameSceneAndTakesAListedPicture) {
    for (bool game : {false, true}) {
        engine::Engine::Get().Reset(1);
        Options o;
        // Build places the background at (5, 7); only with the game manager in the scene may the
        // screen move it.
        o.gameManager = game;
        Build(o);
        const glm::vec2 at = ui::RectOf(loading->BG->gameObject()).anchoredPosition;
        EXPECT_EQ(at, game ? glm::vec2(0.0f, 100.0f) : glm::vec2(5.0f, 7.0f));
        EXPECT_TRUE(loading->BG->sprite == "one" || loading->BG->sprite == "two");
    }
}

TEST_F(LoadingTest, InstanceIsTheFirstScreenAndClearedWhenItGoes) {
    Build({});
    EXPECT_EQ(Loading::Instance, loading);
    loading->StartLoadingLevel(kTargetIndex);
    ASSERT_GT(RunUntilLive(), 0.0);  // a single load replaced the screen's scene
    // `loading` dangles from here on, so the static pointer alone is looked at.
    EXPECT_EQ(Loading::Instance, nullptr);
}

TEST_F(LoadingTest, StuckLoadIsLoggedOnceAndPollingGoesOn) {
    std::vector<std::string> lines;
    engine::log::SetCapture(&lines);
    Options o;
    o.slider = false;
    Build(o);
    // A load the engine never finishes: progress stays below the ready mark.
    loading->async = std::make_shared<engine::AsyncOperation>();
    loading->async->progress = 0.4f;
    loading->CheckLoading();
    // Three times the limit, so a warning repeated at each further poll would be counted more than
    // once.
    Seconds(Loading::kSlowLoadSeconds * 3.0f);
    int stuck = 0;
    for (const std::string& l : lines)
        stuck += l.find("not ready") != std::string::npos;
    EXPECT_EQ(stuck, 1);
    EXPECT_TRUE(loading->IsInvoking("CheckLoading"));
    // Progress is shown as a share of the 0.9 ready mark: 0.4 / 0.9 = 0.444, written as 44%.
    EXPECT_EQ(percent->text, "44%");
    // No scene hangs on this hand-made operation, so the screen survives its completion and can
    // still be examined.
    loading->async->progress = 0.9f;
    Seconds(2.1f);  // the next poll, then the completion second
    EXPECT_TRUE(completedAt.has_value());
    EXPECT_TRUE(loading->async->allowSceneActivation);
    engine::log::SetCapture(nullptr);
}

TEST_F(LoadingTest, CreationSwitchesInfoLinesOffButNotWarnings) {
    std::vector<std::string> lines;
    engine::log::SetCapture(&lines);
    Build({});
    EXPECT_FALSE(engine::log::Enabled());
    RB_LOG_INFO("dropped line");
    RB_LOG_WARN("kept warning");
    engine::log::SetCapture(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "kept warning");

    // --log keeps everything on, whatever the screen asks.
    engine::Engine::Get().Reset(1);
    engine::log::SetForcedOn(true);
    Build({});
    EXPECT_TRUE(engine::log::Enabled());
    // The override is process-wide and would keep information lines on in later tests.
    engine::log::SetForcedOn(false);
}

TEST_F(LoadingTest, TheGamesLoadingSceneOpensTheGameScene) {
    // Registered first, because this scene starts its load by itself; no line of the test asks for
    // it.
    engine::Engine::Get().scenes().Register(
        kTargetIndex, "Target", [](engine::Scene& s) { s.CreateObject(kTargetMarker); });
    LoadScene(game::BuildLoadingScene, kLoadingIndex);
    Frames(1);
    ASSERT_NE(Loading::Instance, nullptr);
    Loading* screen = Loading::Instance;
    EXPECT_FALSE(screen->HintText->text.empty());
    EXPECT_FALSE(screen->BG->sprite.empty());
    const std::string firstHint = screen->HintText->text;
    Seconds(4.0f);
    EXPECT_NE(screen->HintText->text, firstHint);
    EXPECT_GT(RunUntilLive(), 0.0);
}

}  // namespace
