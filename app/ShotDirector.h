#pragma once
// A --screenshot run that waits for a moment of play before it takes its picture: the start
// menu, the settings, a fight mid-combo, the final blow, the results, the game over, the
// revive offer, the shop or the privacy question. It does what a player would to get there
// (opens the settings) and holds the bot's hands once the moment has come, so the picture
// shows it and not the press that ends it.
#include <optional>
#include <string>
#include <string_view>

namespace app {

enum class ShotMoment {
    Privacy,
    Menu,
    Settings,
    Shop,
    Fight,
    FinalBlow,
    Results,
    GameOver,
    Revive,
    Warning,  // an enemy's attack just announced
};

std::optional<ShotMoment> ParseShotMoment(std::string_view name);
/// The names ParseShotMoment takes, for the help and errors.
std::string ShotMomentNames();

class ShotDirector {
public:
    explicit ShotDirector(ShotMoment moment) : moment_(moment) {}

    /// Before each step: the player's part (a tap on the settings button).
    void BeforeStep();
    /// After each step: watches for the moment and lets the scene settle on it.
    void AfterStep();
    /// The bot keeps its hands off from the moment on.
    bool botPaused() const { return botPaused_; }
    /// The picture may be taken in the next step.
    bool ready() const {
        return settleLeft_ == 0 && (moment_ != ShotMoment::Settings || settingsTapped_);
    }

private:
    bool Holds() const;
    static bool NetworkClear();
    static bool MenuClear();
    int SettleFrames() const;

    ShotMoment moment_;
    bool botPaused_ = false;
    bool settingsTapped_ = false;
    int settleLeft_ = -1;  // -1: the moment has not come yet
};

}  // namespace app
