/*
 * Tests each fight frame against fixed rules and against the frame before it, and gathers the
 * breaks of the whole run in one list. ReadFightFrame copies the running game's singletons into a
 * plain FightFrame, Check applies the rules to it, and Break files what they find. The earlier
 * frame and the names already reported count only while the scene number stays the same, so the
 * caller has to change that number for each new level or retry and pass frames in order.
 */
#include "game/bot/FightInvariants.h"

#include "engine/ads/SimulatedAds.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIView.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/arena/LevelProgress.h"
#include "game/player/CombatScript.h"
#include "game/progression/HitManager.h"
#include "game/progression/MoneyManager.h"
#include "game/progression/PlayerHealth.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

bool FightInvariants::Inside(const glm::vec3& p) const {
    return glm::length(glm::vec2{p.x, p.z}) <= arenaRadius + slack && p.y >= floorY - slack &&
           p.y <= ceilingY;
}

// The name alone is the key, so the player and two enemies outside the ring in one level give a
// single "fighter-outside" entry, for whichever came first.
void FightInvariants::Break(const FightFrame& f, const char* invariant, std::string detail) {
    if (std::find(reportedThisLevel_.begin(), reportedThisLevel_.end(), invariant) !=
        reportedThisLevel_.end())
        return;
    reportedThisLevel_.emplace_back(invariant);
    breaks_.push_back({invariant, f.level, f.frame, std::move(detail)});
}

void FightInvariants::Check(const FightFrame& f) {
    // Health and damage start over with a new scene, so comparing across the change would report
    // breaks that never happened.
    const bool sameLevel = hasPrevious_ && previous_.scene == f.scene;
    if (!sameLevel)
        reportedThisLevel_.clear();
    const FightFrame* prev = sameLevel ? &previous_ : nullptr;

    const auto attackers = std::count_if(f.enemies.begin(), f.enemies.end(),
                                         [](const FightFrame::Enemy& e) { return e.attacking; });
    if (attackers > 1)
        Break(f, "one-attacker", fmt::format("{} enemies attacking at once", attackers));

    // Enemies are matched by index, which means nothing once the counts differ. Being dead is read
    // from the earlier frame, so the blow that kills is not reported.
    if (prev && prev->enemies.size() == f.enemies.size())
        for (size_t i = 0; i < f.enemies.size(); ++i)
            if (!prev->enemies[i].alive && f.enemies[i].health < prev->enemies[i].health)
                Break(f, "dead-enemy-damaged",
                      fmt::format("enemy {} lost {:.2f} health after its death", i,
                                  prev->enemies[i].health - f.enemies[i].health));
    if (prev && prev->playerKO && f.playerDamage > prev->playerDamage)
        Break(
            f, "knocked-out-player-damaged",
            fmt::format("{:.2f} damage after the knock-out", f.playerDamage - prev->playerDamage));

    if (!Inside(f.player))
        Break(
            f, "fighter-outside",
            fmt::format("player at ({:.2f}, {:.2f}, {:.2f})", f.player.x, f.player.y, f.player.z));
    for (size_t i = 0; i < f.enemies.size(); ++i) {
        const glm::vec3 p = f.enemies[i].position;
        if (f.enemies[i].alive && !Inside(p))
            Break(f, "fighter-outside",
                  fmt::format("enemy {} at ({:.2f}, {:.2f}, {:.2f})", i, p.x, p.y, p.z));
    }

    // Only an exact zero counts as frozen; slow motion at 0.1 passes.
    if (f.timeScale == 0.0f && !f.offerOpen && !f.adOpen && !f.pauseShown)
        Break(f, "frozen-time", "time scale 0 with no offer, ad or pause showing");
    if (f.coins < 0.0f)
        Break(f, "coins-negative", fmt::format("{:.0f} coins", f.coins));
    if (prev && f.playerDamage > prev->playerDamage && f.combo != 0)
        Break(f, "combo-after-hit", fmt::format("combo {} right after a hit taken", f.combo));
    if (!f.levelOver && f.levelSeconds > levelLimitSeconds)
        Break(f, "level-too-long",
              fmt::format("still fighting after {:.0f} game seconds", f.levelSeconds));

    // This copy comes last because prev points at previous_: made earlier, it would compare the
    // frame with itself.
    previous_ = f;
    hasPrevious_ = true;
}

// Bypasses Break, so the once-per-level filter does not apply and each call adds an entry.
void FightInvariants::LevelTimedOut(int level, uint64_t frame) {
    breaks_.push_back({"level-timeout", level, frame, "no progress: the level never ended"});
}

// A missing singleton leaves the frame's defaults, which break no rule under the default limits.
FightFrame ReadFightFrame(int scene, double levelSeconds, bool levelOver) {
    FightFrame f;
    f.scene = scene;
    f.frame = static_cast<uint64_t>(engine::Time::frameCount);
    f.levelSeconds = levelSeconds;
    f.levelOver = levelOver;
    f.timeScale = engine::Time::timeScale;
    f.level = LevelProgress::Instance ? LevelProgress::Instance->CurrentLevel : 1;
    f.pauseShown = engine::ui::UIView::IsViewVisible("Menu", "Pause");
    if (engine::ads::SimulatedAds* ads = engine::ads::SimulatedAds::Current())
        f.adOpen = ads->isAdOpen() || ads->isPrivacyDialogOpen();
    if (PlayerHealth* health = PlayerHealth::Instance) {
        f.offerOpen = health->isOfferOpen();
        f.playerDamage = health->damageTaken();
    }
    if (MoneyManager::Instance)
        f.coins = MoneyManager::Instance->Money;
    if (HitManager::Instance)
        f.combo = HitManager::Instance->ComboCounter;
    if (CombatScript* combat = CombatScript::Instance) {
        f.playerKO = combat->KO;
        f.player = combat->transform().position();
    }
    if (EnemyManager* director = EnemyManager::Instance) {
        for (const EnemyStruct& slot : director->allEnemies) {
            if (!slot.enemyScript)
                continue;
            const EnemyScript& e = *slot.enemyScript;
            f.enemies.push_back(
                {e.transform().position(), e.IsAlive(), e.isPreparingAttack, e.health});
        }
    }
    return f;
}

}  // namespace game
