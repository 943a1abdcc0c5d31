#pragma once
// A player that uses the same input path as a person: it drags the on-screen stick and taps
// the HUD buttons through the UI's pointer queue. It steers at the nearest enemy, attacks
// when the fighter may, counters an enemy that winds up, spends the special attack when it
// is ready, and declines the revive offer.
#include "game/bot/FightTally.h"
#include "game/bot/Shopper.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace game {

class EnemyScript;

/// How the bot plays. expert: answers at once, counters every wind-up. average: a person,
/// reacting after 0.25-0.45 s, missing some counters and sometimes attacking into a wind-up.
/// passive: only walks.
enum class BotProfile { Expert, Average, Passive };

std::optional<BotProfile> ParseBotProfile(std::string_view name);
std::string_view BotProfileName(BotProfile profile);

class Bot {
public:
    /// `seed` draws the average profile's reaction delays and slips (same seed, same play).
    explicit Bot(BotProfile profile = BotProfile::Expert, uint64_t seed = 1);
    ~Bot() = default;
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    /// Looks at the fight and queues this frame's pointer events; call before each frame.
    void Tick();
    const BotStats& stats() const { return tally_.stats(); }
    /// The fight has been started (play pressed).
    bool started() const { return started_; }
    /// Before pressing Play, the expert and average bots spend spare coins on a character or
    /// a skin, then on upgrades (long runs use it, so purchases get played and the economy
    /// shows).
    void ShopWithSpareCoins() { shopper_ = std::make_unique<Shopper>(); }
    /// Characters and skins bought before this level's fight.
    int purchases() const { return shopper_ ? shopper_->bought() : 0; }
    /// Upgrade levels bought before this level's fight.
    int upgrades() const { return shopper_ ? shopper_->upgrades() : 0; }

private:
    void Bind();
    void Steer(glm::vec2 stick);
    /// Taps as a finger would; false (and no wait before the next tap) when a tap on the
    /// button would not reach it now.
    bool Tap(engine::SceneObject* button);
    bool Pressable(engine::SceneObject* button) const;
    EnemyScript* NearestAlive() const;
    /// The average profile's hands: true when the press it decided on may go now.
    bool AverageMay(bool windingUp);
    float ReactionSeconds();
    bool Roll(float chance);

    BotProfile profile_;
    std::mt19937_64 random_;
    // average profile: when the next attack may go, and the plan for the current wind-up
    double attackAt_ = -1.0;
    bool wasBusy_ = false;
    bool sawWindUp_ = false;
    double windUpAt_ = 0.0;
    enum class WindUp { Counter, AttackInto, Miss } windUpPlan_ = WindUp::Counter;
    bool bound_ = false;
    bool started_ = false;
    engine::SceneObject* stick_ = nullptr;
    engine::SceneObject* attackButton_ = nullptr;
    engine::SceneObject* counterButton_ = nullptr;
    engine::SceneObject* specialButton_ = nullptr;
    engine::SceneObject* declineButton_ = nullptr;
    engine::SceneObject* playButton_ = nullptr;
    bool stickHeld_ = false;
    glm::vec2 stickValue_{0.0f};
    int cooldownFrames_ = 0;
    FightTally tally_;
    std::unique_ptr<Shopper> shopper_;
};

}  // namespace game
