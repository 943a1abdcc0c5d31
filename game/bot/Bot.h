#pragma once
// A player that uses the same input path as a person: it drags the on-screen stick and taps
// the HUD buttons through the UI's pointer queue. It steers at the nearest enemy, attacks
// when the fighter may, counters an enemy that winds up, spends the special attack when it
// is ready, and declines the revive offer.
#include <glm/glm.hpp>

#include <string>

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace game {

class EnemyScript;

/// What the bot saw of one level.
struct BotStats {
    int hits = 0;
    int criticalHits = 0;
    int counters = 0;
    bool finalBlow = false;
};

class Bot {
public:
    /// `attack` false: the bot walks and never attacks or counters (a passive player).
    explicit Bot(bool attack = true) : attack_(attack) {}
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    /// Looks at the fight and queues this frame's pointer events; call before each frame.
    void Tick();
    const BotStats& stats() const { return stats_; }
    /// The fight has been started (play pressed).
    bool started() const { return started_; }

private:
    void Bind();
    void Steer(glm::vec2 stick);
    void Tap(engine::SceneObject* button);
    bool Pressable(engine::SceneObject* button) const;
    EnemyScript* NearestAlive() const;

    bool attack_;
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
    BotStats stats_;
};

}  // namespace game
