#pragma once
// Watches the fight frame by frame and decides each level's result the way the bot's runs
// report it (won, lost, or timeout after a stretch without progress). It only reads: the
// bot's own runs, window runs and replays share it, so the same fight gives the same line.
#include "game/bot/Autoplay.h"
#include "game/bot/FightTally.h"
#include "game/bot/ProgressWatch.h"

#include <memory>
#include <optional>

namespace game {

class LevelWatch {
public:
    /// `stallSeconds`: real seconds without progress before a level ends as "timeout" (the
    /// bot's rule; a person's run passes infinity: a person may stop and think).
    explicit LevelWatch(double stallSeconds = AutoplaySettings{}.stallSeconds);
    ~LevelWatch();
    LevelWatch(const LevelWatch&) = delete;
    LevelWatch& operator=(const LevelWatch&) = delete;

    /// Call after every frame. Returns the level's result on the frame it is decided; once
    /// the game scene has been loaded again, the next level is watched.
    std::optional<AutoplayResult> AfterFrame();
    /// The level in play when a run stops before it is decided, as outcome "unfinished";
    /// nothing when no fight is under way.
    std::optional<AutoplayResult> Unfinished() const;
    /// The fight has begun (the enemies are out or the attack loop runs).
    bool started() const { return started_; }

private:
    void Begin();
    void Forget();
    AutoplayResult Current(const char* outcome) const;

    double stallSeconds_;
    std::unique_ptr<FightTally> tally_;
    ProgressWatch progress_;
    double levelStart_ = 0.0;
    double lastProgress_ = 0.0;
    bool marked_ = false;
    bool started_ = false;
    bool decided_ = false;
    bool won_ = false;
    bool wonBound_ = false;
    engine::ScopedConnection wonConnection_;
};

}  // namespace game
