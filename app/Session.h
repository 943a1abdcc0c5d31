#pragma once
// The game's side of a run, apart from any window: it starts the engine with the run's seed
// and a fresh simulated ad network, loads the first scene, presses Play for a run that opens
// in the fight, lets the bot play (live runs only: a replay brings the bot's input from the
// file) and watches each level's result. Window runs, headless recorded runs and replays all
// step the game through it, so the same input makes the same fight.
#include "app/Recording.h"

#include <memory>
#include <optional>
#include <string>

namespace game {
class Bot;
class LevelWatch;
}  // namespace game

namespace app {

class Session {
public:
    /// `run.scene`: "menu" opens on the loading screen, "game" on the game scene as it loads,
    /// "fight" on the game scene with Play pressed once the menu's black screen has lifted.
    Session(const RunSpec& run, uint64_t seed, bool live);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Before each step.
    void BeforeStep();
    /// After each step: the result line of a level decided in that frame.
    std::optional<std::string> AfterStep();
    /// When the run stops: the line of a level still in play (outcome "unfinished").
    std::optional<std::string> Unfinished() const;
    /// Holds the bot's hands (a picture of a moment it would otherwise end).
    void SetBotPaused(bool paused) { botPaused_ = paused; }

private:
    RunSpec run_;
    std::unique_ptr<game::Bot> bot_;
    std::unique_ptr<game::LevelWatch> watch_;
    bool playPressed_ = false;
    bool botPaused_ = false;
};

}  // namespace app
