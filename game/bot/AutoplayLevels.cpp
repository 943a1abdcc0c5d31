#include "game/bot/AutoplayLevels.h"

#include "engine/ads/SimulatedAds.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/FrameSaves.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIView.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/LevelProgress.h"
#include "game/bot/Bot.h"
#include "game/bot/ProgressWatch.h"
#include "game/foundation/SaveSystem.h"
#include "game/player/CombatScript.h"
#include "game/progression/HitManager.h"
#include "game/progression/LevelComplete.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/MenuContent.h"
#include "game/scenes/Scenes.h"
#include "game/services/AdManager.h"

#include <fmt/format.h>

#include <memory>
#include <random>

namespace game {

namespace {

constexpr const char* kMarker = "AutoplayLevelMarker";
constexpr int kTapSpacingFrames = 6;
constexpr int kAdPointer = 2;

// Short ads keep the run quick; the seed makes fills (and so the choices) repeatable.
engine::ads::SimulatedAdsConfig AdsFor(uint64_t seed) {
    engine::ads::SimulatedAdsConfig c;
    c.seed = seed;
    c.initDelaySeconds = 0.5f;
    c.loadDelaySeconds = 1.0f;
    c.fillRate = 0.8f;
    c.retryDelaySeconds = 3.0f;
    c.interstitialSeconds = 3.0f;
    c.appOpenSeconds = 2.0f;
    c.rewardedSeconds = 5.0f;
    return c;
}

/// Taps like a player: hit-tests the control's centre through the UI's pointer queue.
class Fingers {
public:
    bool Ready() const { return cooldown_ == 0; }
    void Frame() {
        if (cooldown_ > 0)
            --cooldown_;
    }
    bool Tap(engine::ui::UIButton* button) {
        // Only a tap that would land counts: a view still fading in takes none.
        if (!button || !Ready() ||
            !engine::ui::Ui().TapIfReachable(button->gameObject(), kAdPointer))
            return false;
        cooldown_ = kTapSpacingFrames;
        return true;
    }
    bool Tap(const char* name) {
        engine::Scene* scene = engine::Engine::Get().scenes().ActiveScene();
        engine::SceneObject* obj = scene ? scene->Find(name) : nullptr;
        return obj && Tap(obj->GetComponent<engine::ui::UIButton>());
    }

private:
    int cooldown_ = 0;
};

/// Answers the privacy question and closes full-screen ads once they may be closed (a
/// rewarded one only when watched to the end). True while something of the ad network is
/// on screen.
bool HandleAds(Fingers& fingers) {
    engine::ads::SimulatedAds* net = engine::ads::SimulatedAds::Current();
    if (!net)
        return false;
    if (net->isPrivacyDialogOpen()) {
        fingers.Tap(net->privacyAcceptButton());
        return true;
    }
    if (!net->isAdOpen())
        return false;
    const bool watched =
        net->openKind() != engine::ads::FullscreenKind::Rewarded || net->countdownSeconds() <= 0.0f;
    if (net->canClose() && watched)
        fingers.Tap(net->closeButton());
    return true;
}

/// Whether the scene still holds the level's marker. It was made at the root: a look at the
/// roots finds it without walking the whole scene every frame of the results.
bool Marked(const engine::Scene& scene) {
    for (const auto& root : scene.roots())
        if (root->name == kMarker)
            return true;
    return scene.Find(kMarker) != nullptr;
}

bool Visible(const char* category, const char* name) {
    return engine::ui::UIView::IsViewVisible(category, name);
}

}  // namespace

bool PlayLevels(const AutoplaySettings& settings, int levels,
                const std::function<void(const LevelsResult&)>& onLevel) {
    engine::Engine& engine = engine::Engine::Get();
    engine.Reset(settings.seed);
    engine::ads::InstallSdk(std::make_unique<engine::ads::SimulatedAds>(AdsFor(settings.seed)));
    RegisterScenes(engine.scenes());
    {
        engine::FrameSaves saves;  // the defaults its objects write back, in one commit
        engine.scenes().LoadScene(kGameSceneIndex);
    }
    std::mt19937_64 choices(settings.seed ^ 0x9e3779b97f4a7c15ull);
    Fingers fingers;
    bool allEnded = true;

    for (int played = 0; played < levels; ++played) {
        engine.scenes().ActiveScene()->CreateObject(kMarker);
        // Each level's bot draws its own slips, repeatably.
        auto bot = std::make_unique<Bot>(
            settings.profile, settings.seed * 1000003ull + static_cast<uint64_t>(played));
        bot->ShopWithSpareCoins();
        LevelsResult out;
        bool won = false;
        bool wonBound = false;
        engine::ScopedConnection wonConnection;
        bool decided = false;
        bool settled = false;
        bool videoTapped = false;
        double lastProgress = engine::Time::unscaledTime;
        const double levelStart = engine::Time::time;
        ProgressWatch progress;
        while (true) {
            fingers.Frame();
            const bool adUp = HandleAds(fingers);
            if (!decided && !adUp)
                bot->Tick();
            {
                engine::FrameSaves saves;
                engine.Step(settings.frameSeconds);
            }
            if (settings.onFrame)
                settings.onFrame();
            const double now = engine::Time::unscaledTime;
            if (settled) {
                // The reload has happened once the marker's scene is gone.
                engine::Scene* scene = engine.scenes().ActiveScene();
                if (scene && !Marked(*scene) && LevelComplete::Instance) {
                    // The claim (or retry) went through before the reload: read what it saved.
                    out.coinsAfter = SaveSystem::Load("Money", 0.0f);
                    out.levelAfter = SaveSystem::Load("Level", 1);
                    out.level.saved = SaveSystem::AllSaved();
                    onLevel(out);
                    break;
                }
                if (now - lastProgress >= settings.stallSeconds)
                    return false;  // the results screen itself is stuck: nothing to go on with
                continue;
            }
            EnemyManager* director = EnemyManager::Instance;
            CombatScript* combat = CombatScript::Instance;
            if (!decided) {
                if (!director || !combat || !bot->started())
                    continue;
                if (!wonBound) {
                    wonConnection = director->OnLevelWon.AddListener([&won] { won = true; });
                    wonBound = true;
                }
                if (progress.Look(*director, PlayerHealth::Instance))
                    lastProgress = now;
                const int defeated = progress.defeated();
                const float damage =
                    PlayerHealth::Instance ? PlayerHealth::Instance->damageTaken() : 0.0f;
                AutoplayResult& r = out.level;
                if (won)
                    r.outcome = "won";
                else if (combat->KO)
                    r.outcome = "lost";
                else if (now - lastProgress >= settings.stallSeconds)
                    r.outcome = "timeout";
                else
                    continue;
                r.level = LevelProgress::Instance ? LevelProgress::Instance->CurrentLevel : 1;
                r.gameSeconds = engine::Time::time - levelStart;
                r.enemies = defeated;
                r.maxCombo = HitManager::Instance ? HitManager::Instance->MaxCombo : 0;
                r.hits = bot->stats().hits;
                r.criticalHits = bot->stats().criticalHits;
                r.counters = bot->stats().counters;
                out.purchases = bot->purchases();
                out.upgrades = bot->upgrades();
                r.damageTaken = damage;
                r.finalBlow = bot->stats().finalBlow;
                wonConnection.Disconnect();
                decided = true;
                lastProgress = now;
                if (r.outcome == "timeout") {
                    // The run goes on: the stuck level is played again from a fresh scene.
                    out.coinsAfter = SaveSystem::Load("Money", 0.0f);
                    out.levelAfter = SaveSystem::Load("Level", 1);
                    out.level.saved = SaveSystem::AllSaved();
                    onLevel(out);
                    allEnded = false;
                    engine::FrameSaves saves;
                    engine.scenes().LoadScene(kGameSceneIndex);
                    break;
                }
                continue;
            }
            if (adUp)
                continue;
            LevelComplete* lc = LevelComplete::Instance;
            if (!lc)
                continue;
            if (out.level.outcome == "lost") {
                if (Visible("Results", "Retry") && fingers.Tap(menu::kRetryButton))
                    settled = true;
            } else if (Visible("Results", "RateUs")) {
                fingers.Tap(menu::kRateNoButton);  // never opens a browser from a bot
            } else if (!videoTapped && Visible("Results", "Rewardx") &&
                       AdManager::IsRewardedReady()) {
                // The seed picks whether to take the video while one is ready.
                if (choices() % 2 == 0) {
                    if (fingers.Tap(menu::kVideoButton)) {
                        videoTapped = out.tookVideo = true;
                    }
                } else {
                    videoTapped = true;  // decided against it for this level
                }
            } else if (Visible("Results", "Claim")) {
                if (fingers.Tap(menu::kClaimButton))
                    settled = true;
            }
            if (settled)
                lastProgress = now;
        }
    }
    return allEnded;
}

std::string ToJson(const LevelsResult& r) {
    std::string line = ToJson(r.level);
    line.pop_back();  // the closing brace
    return line +
           fmt::format(",\"coinsAfter\":{},\"levelAfter\":{},\"purchases\":{},\"upgrades\":{}}}",
                       static_cast<int64_t>(r.coinsAfter), r.levelAfter, r.purchases, r.upgrades);
}

}  // namespace game
