#pragma once

namespace engine {
class Scene;
}

namespace game {

struct GameSceneRefs;

/// Names of the menu controls, which the bot presses by hit-testing their rectangles.
namespace menu {
inline constexpr const char* kPlayButton = "PlayButton";
inline constexpr const char* kFreeCoinsButton = "FreeCoinsButton";
inline constexpr const char* kDamageUpgradeButton = "DamageUpgradeButton";
inline constexpr const char* kLastHitUpgradeButton = "LastHitUpgradeButton";
inline constexpr const char* kHealthUpgradeButton = "HealthUpgradeButton";
inline constexpr const char* kDamageBoosterButton = "DamageBoosterButton";
inline constexpr const char* kDefenseBoosterButton = "DefenseBoosterButton";
inline constexpr const char* kHealthBoosterButton = "HealthBoosterButton";
inline constexpr const char* kVideoButton = "VideoButton";
inline constexpr const char* kClaimButton = "ClaimButton";
inline constexpr const char* kRetryButton = "RetryButton";
inline constexpr const char* kRateYesButton = "RateYesButton";
inline constexpr const char* kRateNoButton = "RateNoButton";
inline constexpr const char* kPauseButton = "PauseButton";
inline constexpr const char* kResumeButton = "ResumeButton";
inline constexpr const char* kRestartButton = "RestartButton";  // with --dev only
inline constexpr const char* kSettingsButton = "SettingsButton";
inline constexpr const char* kSettingsCloseButton = "SettingsCloseButton";
inline constexpr const char* kSoundButton = "SoundButton";
inline constexpr const char* kRenderScaleSlider = "RenderScaleSlider";
inline constexpr const char* kCharactersButton = "CharactersButton";
inline constexpr const char* kMenuLevelLabel = "MenuLevel";
inline constexpr const char* kCharactersBackButton = "CharactersBackButton";
inline constexpr const char* kCharacterPreviousButton = "CharacterPreviousButton";
inline constexpr const char* kCharacterNextButton = "CharacterNextButton";
inline constexpr const char* kCharacterBuyButton = "CharacterBuyButton";
inline constexpr const char* kCharacterSelectButton = "CharacterSelectButton";
inline constexpr const char* kSkinButton = "SkinButton";
inline constexpr const char* kSkinSlider = "SkinSlider";
inline constexpr const char* kSkinBuyButton = "SkinBuyButton";
inline constexpr const char* kSkinAdButton = "SkinAdButton";
}  // namespace menu

/// The ad object (once: it is kept alive), the menu views, wallet, shop panels, boosters,
/// settings and results screens under `refs.canvas`, wired to the fight built before them.
void BuildMenuContent(engine::Scene& scene, GameSceneRefs& refs);

}  // namespace game
