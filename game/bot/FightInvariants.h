#pragma once
// What must hold on every frame of a fight, checked by the soak. The checker sees plain
// frames (FightFrame), so a test can hand it frames that break each rule once; ReadFightFrame
// takes one from the running game.
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct FightFrame {
    uint64_t frame = 0;
    /// Counts the game scenes started: a new level, a retry.
    int scene = 0;
    int level = 1;
    /// Game seconds since the level's scene started.
    double levelSeconds = 0.0;
    /// The level is over: won, or the player knocked out.
    bool levelOver = false;
    float timeScale = 1.0f;
    bool offerOpen = false;
    bool adOpen = false;
    bool pauseShown = false;
    float coins = 0.0f;
    int combo = 0;
    bool playerKO = false;
    /// Every enemy blow that reached the player this level.
    float playerDamage = 0.0f;
    glm::vec3 player{0.0f};
    struct Enemy {
        glm::vec3 position{0.0f};
        bool alive = true;
        bool attacking = false;
        float health = 0.0f;
    };
    std::vector<Enemy> enemies;
};

struct InvariantBreak {
    std::string invariant;  // a short name, e.g. "one-attacker"
    int level = 1;
    uint64_t frame = 0;
    std::string detail;
};

class FightInvariants {
public:
    /// The ring fighters must stay in, with a little slack for the frame's rounding.
    float arenaRadius = 8.0f;
    float floorY = 0.0f;
    float ceilingY = 4.0f;
    float slack = 0.05f;
    double levelLimitSeconds = 600.0;

    /// Checks one frame against the rules and the frame before it. Each rule is reported
    /// once per level, at the first frame that breaks it.
    void Check(const FightFrame& frame);
    /// A level that never ended (the bot's stall clock gave up on it).
    void LevelTimedOut(int level, uint64_t frame);
    const std::vector<InvariantBreak>& breaks() const { return breaks_; }

private:
    void Break(const FightFrame& f, const char* invariant, std::string detail);
    bool Inside(const glm::vec3& p) const;

    bool hasPrevious_ = false;
    FightFrame previous_;
    std::vector<std::string> reportedThisLevel_;
    std::vector<InvariantBreak> breaks_;
};

/// The running game's fight as one frame; `scene` and the level's clock come from the caller.
FightFrame ReadFightFrame(int scene, double levelSeconds, bool levelOver);

}  // namespace game
