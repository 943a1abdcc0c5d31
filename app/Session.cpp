#include "app/Session.h"

#include "engine/ads/SimulatedAds.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/FrameSaves.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UIButton.h"
#include "game/bot/Bot.h"
#include "game/bot/LevelWatch.h"
#include "game/scenes/MenuContent.h"
#include "game/scenes/Scenes.h"

#include <limits>

namespace app {
namespace {

// The menu's black screen lifts after 1 s; a run opening in the fight presses Play just after.
constexpr double kFightStartSeconds = 1.25;

/// What the Play button does, as if the player had pressed it (past any dialog on top).
void PressPlay() {
    engine::Scene* scene = engine::Engine::Get().scenes().ActiveScene();
    engine::SceneObject* obj = scene ? scene->Find(game::menu::kPlayButton) : nullptr;
    auto* button = obj ? obj->GetComponent<engine::ui::UIButton>() : nullptr;
    if (!button) {
        RB_LOG_WARN("app: no play button in the scene; --scene fight stays on the menu");
        return;
    }
    button->onClick.Invoke();
}

}  // namespace

Session::Session(const RunSpec& run, uint64_t seed, bool live) : run_(run) {
    engine::Engine& engine = engine::Engine::Get();
    // A fresh ad network: its fills and timers are part of what the fight meets.
    engine::ads::InstallSdk(std::make_unique<engine::ads::SimulatedAds>());
    engine.Reset(seed);
    game::SceneOptions scenes;
    scenes.devTools = run.dev;
    game::RegisterScenes(engine.scenes(), scenes);
    {
        engine::FrameSaves saves;  // the defaults its objects write back, in one commit
        engine.scenes().LoadScene(run.scene == "menu" ? game::kLoadingSceneIndex
                                                      : game::kGameSceneIndex);
    }
    playPressed_ = run.scene != "fight";
    if (live && run.autoplay)
        bot_ = std::make_unique<game::Bot>(
            game::ParseBotProfile(run.bot).value_or(game::BotProfile::Expert), seed);
    // The stall rule judges the bot; a person may stand and think as long as they like.
    watch_ =
        std::make_unique<game::LevelWatch>(run.autoplay ? game::AutoplaySettings{}.stallSeconds
                                                        : std::numeric_limits<double>::infinity());
}

Session::~Session() = default;

void Session::BeforeStep() {
    if (!playPressed_ && engine::Time::unscaledTime >= kFightStartSeconds) {
        PressPlay();
        playPressed_ = true;
    }
    if (bot_ && !botPaused_)
        bot_->Tick();
}

namespace {
std::optional<std::string> Line(std::optional<game::AutoplayResult> r) {
    if (!r)
        return std::nullopt;
    r->saved = engine::Preferences::Get().allSaved();
    return game::ToJson(*r);
}
}  // namespace

std::optional<std::string> Session::AfterStep() {
    return Line(watch_->AfterFrame());
}

std::optional<std::string> Session::Unfinished() const {
    return Line(watch_->Unfinished());
}

}  // namespace app
