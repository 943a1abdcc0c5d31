#include "app/ShotDirector.h"

#include "engine/ads/SimulatedAds.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIView.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/player/CombatScript.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/MenuContent.h"

#include <algorithm>
#include <array>
#include <utility>

namespace app {

namespace {

constexpr std::array<std::pair<std::string_view, ShotMoment>, 10> kMoments{{
    {"privacy", ShotMoment::Privacy},
    {"menu", ShotMoment::Menu},
    {"settings", ShotMoment::Settings},
    {"shop", ShotMoment::Shop},
    {"fight", ShotMoment::Fight},
    {"final-blow", ShotMoment::FinalBlow},
    {"results", ShotMoment::Results},
    {"game-over", ShotMoment::GameOver},
    {"revive", ShotMoment::Revive},
    {"warning", ShotMoment::Warning},
}};

// A fight "mid-combo": this many hits in a row.
constexpr int kComboHits = 5;

bool Shown(const char* category, const char* name) {
    return engine::ui::UIView::IsViewVisible(category, name);
}

}  // namespace

std::optional<ShotMoment> ParseShotMoment(std::string_view name) {
    for (const auto& [n, m] : kMoments)
        if (n == name)
            return m;
    return std::nullopt;
}

std::string ShotMomentNames() {
    std::string names;
    for (const auto& [n, m] : kMoments)
        names += (names.empty() ? "" : ", ") + std::string(n);
    return names;
}

bool ShotDirector::NetworkClear() {
    const engine::ads::SimulatedAds* net = engine::ads::SimulatedAds::Current();
    return !net || (!net->isPrivacyDialogOpen() && !net->isAdOpen());
}

bool ShotDirector::MenuClear() {
    return NetworkClear() && Shown("Menu", "Main") && !Shown("Menu", "BlackScreen");
}

bool ShotDirector::Holds() const {
    if (moment_ != ShotMoment::Privacy && !NetworkClear())
        return false;  // an ad or the privacy question in front is not the moment
    switch (moment_) {
        case ShotMoment::Privacy: {
            const engine::ads::SimulatedAds* net = engine::ads::SimulatedAds::Current();
            return net && net->isPrivacyDialogOpen();
        }
        case ShotMoment::Menu:
        case ShotMoment::Shop:
            return MenuClear();
        case ShotMoment::Settings:
            return settingsTapped_ ? Shown("Menu", "Settings") : MenuClear();
        case ShotMoment::Fight:
            return Shown("Menu", "Game") && game::HitManager::Instance &&
                   game::HitManager::Instance->ComboCounter >= kComboHits;
        case ShotMoment::FinalBlow:
            return game::CombatScript::Instance && game::CombatScript::Instance->LastHit;
        case ShotMoment::Results:
            return Shown("Results", "LevelComplete") && Shown("Results", "Claim");
        case ShotMoment::GameOver:
            return Shown("Results", "Retry");
        case ShotMoment::Revive:
            return game::PlayerHealth::Instance && game::PlayerHealth::Instance->SaveMeUI &&
                   game::PlayerHealth::Instance->SaveMeUI->visible();
        case ShotMoment::Warning: {
            const game::EnemyManager* director = game::EnemyManager::Instance;
            return Shown("Menu", "Game") && director &&
                   std::any_of(director->allEnemies.begin(), director->allEnemies.end(),
                               [](const game::EnemyStruct& e) {
                                   return e.enemyScript && e.enemyScript->isPreparingAttack;
                               });
        }
    }
    return false;
}

int ShotDirector::SettleFrames() const {
    switch (moment_) {
        case ShotMoment::Fight:
            return 1;  // the combo is on now
        case ShotMoment::Warning:
            return 6;  // the flash at its brightest
        case ShotMoment::FinalBlow:
            return 40;  // into the slow motion
        case ShotMoment::Results:
            return 90;  // the reward counted up
        case ShotMoment::GameOver:
            return 90;
        case ShotMoment::Menu:
        case ShotMoment::Shop:
            return 150;  // long enough for the welcome ad to have come if it comes
        case ShotMoment::Settings:
            return settingsTapped_ ? 45 : 150;
        default:
            return 45;  // the views' transitions done
    }
}

void ShotDirector::BeforeStep() {
    // The player's part: the settings open from the start menu's gear, once the menu has
    // settled (the welcome ad come and gone).
    if (moment_ != ShotMoment::Settings || settingsTapped_ || settleLeft_ != 0)
        return;
    settleLeft_ = -1;
    engine::Scene* scene = engine::Engine::Get().scenes().ActiveScene();
    engine::SceneObject* gear = scene ? scene->Find(game::menu::kSettingsButton) : nullptr;
    if (!gear)
        return;
    engine::ui::Ui().BuildDrawList();
    engine::ui::Ui().Tap(engine::ui::RectOf(*gear).worldRect().center());
    settingsTapped_ = true;
}

void ShotDirector::AfterStep() {
    if (settleLeft_ > 0) {
        // A moment that passes while it settles (an ad coming over the menu) is waited for
        // again, the bot free to deal with what came.
        if (!Holds()) {
            settleLeft_ = -1;
            botPaused_ = false;
            return;
        }
        --settleLeft_;
        return;
    }
    if (settleLeft_ == 0 || !Holds())
        return;
    settleLeft_ = SettleFrames();
    if (moment_ == ShotMoment::Settings && !settingsTapped_) {
        botPaused_ = true;  // on the menu, waiting to tap the gear
        return;
    }
    // The fight and the final blow keep playing; every other moment is held as it is.
    botPaused_ = moment_ != ShotMoment::Fight && moment_ != ShotMoment::FinalBlow;
}

}  // namespace app
