#include "game/bot/LevelWatch.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/LevelProgress.h"
#include "game/player/CombatScript.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"

namespace game {
namespace {

// An empty object in the watched level's scene: once it is gone the scene was loaded again.
// (A scene's address says nothing: a new one may be built where the old one was.)
constexpr const char* kMarker = "LevelWatchMarker";

}  // namespace

LevelWatch::LevelWatch(double stallSeconds) : stallSeconds_(stallSeconds) {
    Begin();
}

LevelWatch::~LevelWatch() {
    Forget();
}

void LevelWatch::Forget() {
    wonConnection_.Disconnect();
    wonBound_ = false;
}

void LevelWatch::Begin() {
    Forget();
    tally_ = std::make_unique<FightTally>();
    levelStart_ = engine::Time::time;
    lastProgress_ = engine::Time::unscaledTime;
    progress_ = ProgressWatch{};
    marked_ = started_ = decided_ = won_ = false;
}

std::optional<AutoplayResult> LevelWatch::AfterFrame() {
    engine::Scene* scene = engine::Engine::Get().scenes().ActiveScene();
    if (decided_) {
        if (!scene || scene->Find(kMarker))
            return std::nullopt;
        Begin();
    }
    EnemyManager* director = EnemyManager::Instance;
    CombatScript* combat = CombatScript::Instance;
    // The mark goes into the scene of the fight, not a loading screen before it.
    if (!marked_ && scene && director && combat) {
        scene->CreateObject(kMarker);
        marked_ = true;
    }
    if (combat && director)
        tally_->Bind(*combat);
    started_ = director && (!director->allEnemies.empty() || !director->stopAI);
    // Game time may stand still (a frozen offer); the stall clock runs on real frames.
    const double now = engine::Time::unscaledTime;
    AutoplayResult result;
    if (!director || !combat || !started_) {
        if (now - lastProgress_ < stallSeconds_)
            return std::nullopt;
        result.outcome = "timeout";
        result.gameSeconds = engine::Time::time - levelStart_;
        decided_ = true;
        return result;
    }
    if (!wonBound_) {
        wonConnection_ = director->OnLevelWon.AddListener([this] { won_ = true; });
        wonBound_ = true;
    }
    if (progress_.Look(*director, PlayerHealth::Instance))
        lastProgress_ = now;
    if (won_)
        result.outcome = "won";
    else if (combat->KO)
        result.outcome = "lost";
    else if (now - lastProgress_ >= stallSeconds_)
        result.outcome = "timeout";
    else
        return std::nullopt;
    result = Current(result.outcome.c_str());
    Forget();
    decided_ = true;
    return result;
}

AutoplayResult LevelWatch::Current(const char* outcome) const {
    AutoplayResult r;
    r.outcome = outcome;
    const BotStats& stats = tally_->stats();
    r.level = LevelProgress::Instance ? LevelProgress::Instance->CurrentLevel : 1;
    r.gameSeconds = engine::Time::time - levelStart_;
    r.enemies = progress_.defeated();
    r.maxCombo = HitManager::Instance ? HitManager::Instance->MaxCombo : 0;
    r.hits = stats.hits;
    r.criticalHits = stats.criticalHits;
    r.counters = stats.counters;
    r.damageTaken = PlayerHealth::Instance ? PlayerHealth::Instance->damageTaken() : 0.0f;
    r.finalBlow = stats.finalBlow;
    return r;
}

std::optional<AutoplayResult> LevelWatch::Unfinished() const {
    if (decided_ || !started_ || !EnemyManager::Instance || !CombatScript::Instance)
        return std::nullopt;
    return Current("unfinished");
}

}  // namespace game
