#include "game/scenes/MenuContent.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleForceField.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Icons.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TweenAnimation.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIView.h"
#include "game/arena/DebugRestarter.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/LevelProgress.h"
#include "game/arena/PauseOnKey.h"
#include "game/progression/HitManager.h"
#include "game/progression/LevelComplete.h"
#include "game/progression/MoneyManager.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/CharacterMenuContent.h"
#include "game/scenes/CounterLabels.h"
#include "game/scenes/GameSceneRefs.h"
#include "game/scenes/MenuParts.h"
#include "game/services/AdManager.h"
#include "game/services/NuvraAdsManager.h"
#include "game/shell/MainMenu.h"
#include "game/shell/Settings.h"
#include "game/shell/TextTweener.h"
#include "game/shell/Timer.h"

#include <string>

namespace game {

namespace {

using engine::SceneObject;
namespace ui = engine::ui;

using namespace engine::ui::anchors;
using namespace menu_parts;

struct UpgradeRow {
    ui::TextLabel* level;
    ui::TextLabel* price;
    ui::UIButton* button;
    engine::ParticleSystem* particle;
};

/// Title, level label, a button holding the price label with its coin marker (child 1 of the
/// price row) and ad marker (child 2), and a burst played on a purchase.
UpgradeRow UpgradePanel(SceneObject& shop, const std::string& name, const char* title,
                        const char* buttonName, float x) {
    SceneObject& panel = Element(shop, name, kCentre, {x, 0.0f}, {300.0f, 360.0f});
    Panel(panel, kPanel);
    Label(panel, "Title", title, 44.0f, {0.0f, 130.0f});
    UpgradeRow row{};
    row.level = &Label(panel, "Level", "", 40.0f, {0.0f, 60.0f});
    row.button = &Button(panel, buttonName, kCentre, {0.0f, -80.0f}, {240.0f, 110.0f}, kGreen, "");
    SceneObject& priceRow =
        Element(row.button->gameObject(), "PriceRow", kCentre, {0.0f, 0.0f}, {240.0f, 110.0f});
    row.price = &Label(priceRow, "Price", "", 44.0f, {20.0f, 0.0f});
    Coin(priceRow, "CoinMarker", {-80.0f, 0.0f}, 44.0f);
    Icon(priceRow, "AdMarker", ui::icons::kVideo, 40.0f, {-80.0f, 0.0f});
    row.particle = panel.AddComponent<engine::ParticleSystem>();
    row.particle->renderSpace = engine::ParticleRenderSpace::UI;
    row.particle->bursts = {{0.0f, 30}};
    row.particle->startColor = kGold;
    return row;
}

/// Calls up the results of a won level once its final blow has played out: the slow motion,
/// the body's launch and a moment of the after-fight camera. Shown any earlier, the results
/// would cover the finish and count the reward before the last hit's combo.
class ResultsAfterFinalBlow : public engine::Component {
public:
    static constexpr float kAfterLaunchSeconds = 1.5f;
    // A launch that never comes (the body gone) must not keep the results away for ever.
    static constexpr float kLaunchTimeoutSeconds = 6.0f;

    void Bind(EnemyManager* director, LevelComplete* results, SceneObject* finalBlowCamera) {
        results_ = results;
        finalBlowCamera_ = finalBlowCamera;
        director->OnLastEnemyLaunched.AddListener([this] { launched_ = true; });
        director->OnLevelWon.AddListener([this, director] {
            // A level with nothing to fight has no final blow to wait for.
            if (director->allEnemies.empty())
                results_->ShowLevelComplete();
            else
                StartRoutine(AfterFinalBlow());
        });
    }

private:
    engine::Routine AfterFinalBlow() {
        const double giveUpAt = engine::Time::time + kLaunchTimeoutSeconds;
        co_await engine::WaitUntil{
            [this, giveUpAt] { return launched_ || engine::Time::time >= giveUpAt; }};
        co_await engine::WaitForSeconds{kAfterLaunchSeconds};
        co_await engine::WaitUntil{
            [this] { return !finalBlowCamera_ || !finalBlowCamera_->activeSelf(); }};
        results_->ShowLevelComplete();
    }

    LevelComplete* results_ = nullptr;
    SceneObject* finalBlowCamera_ = nullptr;
    bool launched_ = false;
};

/// The start menu's "LEVEL N": the level Play starts, kept current as levels are won.
class MenuLevelText : public engine::Component {
public:
    void LateUpdate() override {
        const int level = LevelProgress::Instance ? LevelProgress::Instance->CurrentLevel : 1;
        if (level == shown_)
            return;
        shown_ = level;
        if (auto* text = gameObject().GetComponent<ui::TextLabel>())
            text->text = "LEVEL " + std::to_string(level);
    }

private:
    int shown_ = 0;
};

/// One render-pipeline settings object for the process, applied to the renderer.
RenderPipelineAsset& Pipeline() {
    static auto* asset = [] {
        auto* a = new RenderPipelineAsset();
        a->apply = [](float scale) { engine::Screen::SetRenderScale(scale); };
        return a;
    }();
    return *asset;
}

}  // namespace

void BuildMenuContent(engine::Scene& scene, GameSceneRefs& refs) {
    SceneObject& canvas = *refs.canvas;
    HitManager* hits = refs.hitManager;
    PlayerHealth* health = refs.playerHealth;

    // The façade keeps its object alive, so only the first game scene makes it; the adapter
    // sits beside it and lives as long.
    if (!AdManager::Instance) {
        SceneObject& ads = scene.CreateObject("Ads");
        ads.AddComponent<NuvraAdsManager>();
        ads.AddComponent<AdManager>();
    }
    scene.CreateObject("GameManager").AddComponent<GameManager>();

    MainMenu* menu = canvas.AddComponent<MainMenu>();

    // Views: the start menu, the fight, pause, settings; results below; the black screen last,
    // on top of everything.
    ui::UIView& mainView = View(canvas, "Menu", "Main", true);
    ui::UIView& gameView = View(canvas, "Menu", "Game", false);
    ui::UIView& pauseView = View(canvas, "Menu", "Pause", false, kPanel);
    ui::UIView& settingsView = View(canvas, "Menu", "Settings", false, kPanel);
    menu->CurrentView = &mainView;
    // The fight's controls and level bar belong to the fight's view: on the start menu, the
    // results and the pause panel they would only sit under other buttons.
    SceneObject* hud = canvas.FindInChildren("Hud");
    if (hud)
        hud->transform().SetParent(&gameView.transform(), false);

    // Wallet, always on screen.
    SceneObject& walletArea = ui::CreateElement(canvas, "WalletArea");
    walletArea.AddComponent<ui::SafeArea>();
    SceneObject& wallet =
        Element(walletArea, "Wallet", kTopRight, {-200.0f, -80.0f}, {360.0f, 100.0f});
    Panel(wallet, kPanel);
    Coin(wallet, "Coin", {-130.0f, 0.0f}, 64.0f);
    MoneyManager* money = wallet.AddComponent<MoneyManager>();
    money->MoneyText = &Label(wallet, "Coins", "00", 56.0f, {30.0f, 0.0f});
    PopChangedDigits(*money->MoneyText);

    // Start menu: play, free coins, the three upgrade tracks, the booster offers, settings.
    SceneObject& main = mainView.gameObject();
    // Upright, Play sits under the shop; sideways there is no room below it, so it takes the
    // bottom-right corner under the right thumb.
    ui::UIButton& play = Button(main, menu::kPlayButton, kBottomCentre, {0.0f, 160.0f},
                                {420.0f, 160.0f}, kGreen, "PLAY", ui::icons::kPlay);
    auto* playAt = play.gameObject().AddComponent<ui::OrientedPosition>();
    playAt->landscape = {-240.0f, 150.0f};
    playAt->landscapeAnchor = kBottomRight;
    playAt->portrait = {0.0f, 160.0f};
    playAt->portraitAnchor = kBottomCentre;
    playAt->Apply();
    ui::UIButton& freeCoins = Button(main, menu::kFreeCoinsButton, kTopRight, {-220.0f, -200.0f},
                                     {360.0f, 100.0f}, kBlue, "+500 FREE", ui::icons::kVideo);
    ui::UIButton& settingsButton = Button(main, menu::kSettingsButton, kTopLeft, {100.0f, -80.0f},
                                          {130.0f, 100.0f}, kGrey, "", ui::icons::kGear);
    // The title, in the game's display font with a drop shadow, and the level Play starts.
    SceneObject& logo = Element(main, "Logo", kTopCentre, {0.0f, -110.0f}, {900.0f, 190.0f});
    auto* logoAt = logo.AddComponent<ui::OrientedPosition>();
    logoAt->landscape = {0.0f, -110.0f};
    logoAt->portrait = {0.0f, -360.0f};
    ui::TextLabel& logoShadow = Label(logo, "Shadow", "RINGBRAWL", 150.0f, {6.0f, -8.0f});
    logoShadow.color = {0.35f, 0.08f, 0.05f, 0.9f};
    ui::RectOf(logoShadow.gameObject()).sizeDelta.x = 900.0f;
    ui::TextLabel& logoText = Label(logo, "Title", "RINGBRAWL", 150.0f);
    logoText.color = kGold;
    ui::RectOf(logoText.gameObject()).sizeDelta.x = 900.0f;
    ui::TextLabel& levelText = Label(logo, menu::kMenuLevelLabel, "", 56.0f, {0.0f, -112.0f});
    levelText.gameObject().AddComponent<MenuLevelText>();
    SceneObject& shop = Element(main, "Shop", kCentre, {0.0f, -150.0f}, {1000.0f, 380.0f});
    const UpgradeRow damage =
        UpgradePanel(shop, "Damage", "DAMAGE", menu::kDamageUpgradeButton, -330.0f);
    const UpgradeRow lastHit =
        UpgradePanel(shop, "FinalBlow", "FINAL BLOW", menu::kLastHitUpgradeButton, 0.0f);
    const UpgradeRow hp =
        UpgradePanel(shop, "Health", "HEALTH", menu::kHealthUpgradeButton, 330.0f);
    if (hits) {
        hits->UpgradeText = damage.level;
        hits->UpgradePriceText = damage.price;
        hits->PowerUpgradeParticle = damage.particle;
        hits->LastHitUpgradeText = lastHit.level;
        hits->LastHitUpgradePriceText = lastHit.price;
        hits->LastHitUpgradeParticle = lastHit.particle;
        damage.button->onClick.AddListener([hits] { hits->Upgrade(); });
        lastHit.button->onClick.AddListener([hits] { hits->UpgradeFinalHit(); });
    }
    if (health) {
        health->UpgradeText = hp.level;
        health->UpgradePriceText = hp.price;
        health->HealthUpgradeParticle = hp.particle;
        // Its width grows with the health level: what the next purchase adds, where it is
        // bought.
        SceneObject& bar = Element(hp.button->transform().parent()->gameObject(), "HealthBar",
                                   kCentre, {0.0f, -158.0f}, {105.0f, 25.0f});
        AddImage(bar, {0.3f, 0.9f, 0.3f, 1.0f});
        health->HealthBar = &ui::RectOf(bar);
        hp.button->onClick.AddListener([health] { health->Upgrade(); });
    }

    SceneObject& boosters = Element(main, "Boosters", kCentre, {0.0f, 170.0f}, {1000.0f, 150.0f});
    ui::UIContainer& damageOffer =
        Container(boosters, "DamageBooster", kCentre, {-330.0f, 0.0f}, {300.0f, 140.0f}, false);
    ui::UIContainer& defenseOffer =
        Container(boosters, "DefenseBooster", kCentre, {0.0f, 0.0f}, {300.0f, 140.0f}, true);
    ui::UIContainer& healthOffer =
        Container(boosters, "HealthBooster", kCentre, {330.0f, 0.0f}, {300.0f, 140.0f}, false);
    ui::UIButton& damageBoost =
        Button(damageOffer.gameObject(), menu::kDamageBoosterButton, kCentre, {0, 0},
               {300.0f, 140.0f}, kOrange, "2x DAMAGE", ui::icons::kVideo);
    ui::UIButton& defenseBoost =
        Button(defenseOffer.gameObject(), menu::kDefenseBoosterButton, kCentre, {0, 0},
               {300.0f, 140.0f}, kOrange, "AUTO COUNTER", ui::icons::kVideo);
    ui::UIButton& healthBoost =
        Button(healthOffer.gameObject(), menu::kHealthBoosterButton, kCentre, {0, 0},
               {300.0f, 140.0f}, kOrange, "2x HEALTH", ui::icons::kVideo);
    if (hits) {
        hits->DamageBoosterUI = &damageOffer;
        hits->DefenseBoosterUI = &defenseOffer;
        damageBoost.onClick.AddListener([hits] { hits->DamageBooster(); });
        defenseBoost.onClick.AddListener([hits] { hits->DefenseBooster(); });
    }
    if (health) {
        health->HealthBoosterUI = &healthOffer;
        healthBoost.onClick.AddListener([health] { health->HealthBooster(); });
    }

    // The fight's own view: a pause control over the HUD.
    ui::UIButton& pause = Button(hud ? *hud : gameView.gameObject(), menu::kPauseButton, kTopLeft,
                                 {100.0f, -80.0f}, {130.0f, 100.0f}, kGrey, "", ui::icons::kPause);
    ui::UIButton& resume =
        Button(pauseView.gameObject(), menu::kResumeButton, kCentre, {0.0f, 0.0f}, {420.0f, 160.0f},
               kGreen, "RESUME", ui::icons::kPlay);
    if (refs.options.devTools) {
        // Developer aids: digit keys set the time scale, and the pause panel restarts the level.
        SceneObject& dev = scene.CreateObject("DevTools");
        dev.AddComponent<PauseOnKey>();
        DebugRestarter* restarter = dev.AddComponent<DebugRestarter>();
        ui::UIButton& restart =
            Button(pauseView.gameObject(), menu::kRestartButton, kCentre, {0.0f, -200.0f},
                   {420.0f, 120.0f}, kGrey, "RESTART", ui::icons::kRetry);
        // The pause holds game time at 0; the fresh scene must not start frozen.
        restart.onClick.AddListener([menu, restarter] {
            menu->Resume();
            restarter->OnRestart();
        });
    }

    // Settings panel.
    SceneObject& settingsRoot = settingsView.gameObject();
    Settings* settings = settingsRoot.AddComponent<Settings>();
    settings->audioMixer = &engine::AudioMixer::Main();
    // Its pictogram (a speaker, crossed out when off) says it all.
    ui::UIButton& sound = Button(settingsRoot, menu::kSoundButton, kCentre, {0.0f, 240.0f},
                                 {160.0f, 160.0f}, kGrey, "", ui::icons::kSoundOn);
    settings->SoundIcon = sound.gameObject().FindInChildren("Icon")->GetComponent<ui::TextLabel>();
    settings->SoundOn = ui::icons::kSoundOn;
    settings->Soundoff = std::string(ui::icons::kSoundOff) + ui::icons::kMuted;
    Label(settingsRoot, "Title", "SETTINGS", 90.0f, {0.0f, 400.0f});
    SceneObject& sliderObj =
        Element(settingsRoot, menu::kRenderScaleSlider, kCentre, {0.0f, 60.0f}, {600.0f, 40.0f});
    AddImage(sliderObj, {1.0f, 1.0f, 1.0f, 0.5f}, true);
    ui::Slider* slider = sliderObj.AddComponent<ui::Slider>();
    slider->SetMaxValue(10.0f);
    slider->SetWholeNumbers(true);
    slider->SetValueWithoutNotify(settings->RenderScaleValue);
    settings->RenderScaleSlider = slider;
    // The bar alone tells a player nothing: a caption, and a fill that follows the value.
    Label(settingsRoot, "RenderScaleCaption", "QUALITY", 44.0f, {0.0f, 115.0f});
    SceneObject& sliderFill = Element(sliderObj, "Fill", kCentre, {0.0f, 0.0f}, {600.0f, 40.0f});
    ui::Image& fillImage = AddImage(sliderFill, kGold);
    fillImage.type = ui::ImageType::Filled;
    fillImage.SetFillAmount(slider->normalizedValue());
    slider->onValueChanged.AddListener(
        [slider, &fillImage](float) { fillImage.SetFillAmount(slider->normalizedValue()); });
    settings->pipelineAsset = &Pipeline();
    const LinksConfig& links = LinksConfig::Current();
    settings->RateUs = links.RateUs;
    settings->MoreGames = links.MoreGames;
    settings->Privacy = links.Privacy;
    const char* linkCaptions[] = {"RATE US", "MORE GAMES", "PRIVACY"};
    const char* linkIcons[] = {ui::icons::kStar, ui::icons::kGift, ui::icons::kLink};
    for (int i = 0; i < 3; ++i) {
        ui::UIButton& link = Button(settingsRoot, std::string("Link") + std::to_string(i), kCentre,
                                    {-330.0f + 330.0f * static_cast<float>(i), -120.0f},
                                    {300.0f, 110.0f}, kBlue, linkCaptions[i], linkIcons[i]);
        link.onClick.AddListener([settings, i] { settings->OpenLink(i); });
    }
    ui::UIButton& closeSettings = Button(settingsRoot, menu::kSettingsCloseButton, kCentre,
                                         {0.0f, -300.0f}, {300.0f, 120.0f}, kGreen, "CLOSE");
    sound.onClick.AddListener([settings] { settings->ToggleSounds(); });
    slider->onValueChanged.AddListener([settings](float v) { settings->GraphicsQuality(v); });

    // The character browser, over the start menu and under the results.
    BuildCharacterMenu(scene, refs, *menu, mainView);

    // Results: level complete (reward counter, multiplier offer with its needle, claim), game
    // over (retry), and the rating prompt.
    ui::UIView& resultsView = View(canvas, "Results", "LevelComplete", false, kPanel);
    SceneObject& results = resultsView.gameObject();
    LevelComplete* lc = results.AddComponent<LevelComplete>();
    lc->LevelCompleteView = &resultsView;
    lc->HeaderText = &Label(results, "Header", "", 90.0f, {0.0f, 420.0f});
    // Each number says what it is: the coins the level earned, and the run's figures.
    Label(results, "RewardCaption", "COINS EARNED", 44.0f, {0.0f, 320.0f}).color = kGold;
    lc->SimpleRewardText = &Label(results, "Reward", "", 110.0f, {0.0f, 240.0f});
    ui::TextLabel& stats = Label(results, "Stats", "", 48.0f, {0.0f, 150.0f});
    ui::RectOf(stats.gameObject()).sizeDelta.x = 1000.0f;
    PopChangedDigits(*lc->SimpleRewardText);
    lc->HeaderText->gameObject().AddComponent<TextTweener>();
    // The fight's clock stops on the results, a win's or a loss's.
    if (Timer* timer = refs.levelTimer)
        resultsView.onShown.AddListener([timer] { timer->TimerComplete(); });
    resultsView.onShown.AddListener([&stats, hits, timer = refs.levelTimer] {
        const int level = LevelProgress::Instance ? LevelProgress::Instance->CurrentLevel : 1;
        std::string line = "LEVEL " + std::to_string(level);
        if (timer && timer->TimerText)
            line += "     TIME " + timer->TimerText->text;
        if (hits)
            line += "     BEST COMBO " + std::to_string(hits->MaxCombo);
        stats.text = line;
    });

    ui::UIView& rewardx = View(results, "Results", "Rewardx", false);
    lc->RewardxView = &rewardx;
    SceneObject& scale =
        Element(rewardx.gameObject(), "Scale", kCentre, {0.0f, 40.0f}, {1000.0f, 100.0f});
    AddImage(scale, {1.0f, 1.0f, 1.0f, 0.15f});
    const int multipliers[] = {2, 3, 5, 3, 2};
    for (int i = 0; i < 5; ++i) {
        SceneObject& m = Element(scale, "x" + std::to_string(i), kCentre,
                                 {-400.0f + 200.0f * static_cast<float>(i), 0.0f}, {160.0f, 90.0f});
        ui::TextLabel* t = m.AddComponent<ui::TextLabel>();
        t->text = std::to_string(multipliers[i]) + "x";
        t->font = "BebasNeue";
        t->fontSize = 64.0f;
        lc->RewardXTexts.push_back(&ui::RectOf(m));
        lc->RewardXValue.push_back(multipliers[i]);
    }
    // The needle shares the labels' frame, so their anchored x values compare directly.
    SceneObject& needle = Element(scale, "Needle", kCentre, {-450.0f, 0.0f}, {16.0f, 120.0f});
    AddImage(needle, {1.0f, 0.2f, 0.2f, 1.0f});
    lc->Needle = &ui::RectOf(needle);
    ui::TweenAnimation* swing = needle.AddComponent<ui::TweenAnimation>();
    swing->animationType = ui::TweenAnimationType::AnchoredPosition;
    swing->useStartValue = true;
    swing->startValue = glm::vec3(-450.0f, 0.0f, 0.0f);
    swing->endValue = glm::vec3(450.0f, 0.0f, 0.0f);
    swing->durationSeconds = 1.2f;
    swing->ease = engine::tween::Ease::Linear;
    swing->loops = -1;
    swing->loopType = engine::tween::LoopType::Yoyo;
    swing->onUpdate.AddListener([lc] { lc->OnNeedleUpdate(); });
    lc->RewardXText = &Label(rewardx.gameObject(), "Multiplied", "", 70.0f, {0.0f, -60.0f});
    ui::UIButton& video = Button(rewardx.gameObject(), menu::kVideoButton, kCentre, {0.0f, -180.0f},
                                 {420.0f, 130.0f}, kOrange, " ", ui::icons::kVideo);
    lc->RewardClaimText =
        video.gameObject().FindInChildren("Caption")->GetComponent<ui::TextLabel>();
    video.onClick.AddListener([lc] { lc->ShowVideo(); });

    ui::UIView& claimView = View(results, "Results", "Claim", false);
    lc->ClaimView = &claimView;
    ui::UIButton& claim = Button(claimView.gameObject(), menu::kClaimButton, kBottomCentre,
                                 {0.0f, 160.0f}, {360.0f, 120.0f}, kGreen, "CLAIM");
    lc->ClaimButton = &claim;
    claim.onClick.AddListener([lc] { lc->OnClaim(); });

    ui::UIView& retryView = View(results, "Results", "Retry", false);
    lc->RetryView = &retryView;
    ui::UIButton& retry =
        Button(retryView.gameObject(), menu::kRetryButton, kBottomCentre, {0.0f, 160.0f},
               {360.0f, 120.0f}, kGreen, "RETRY", ui::icons::kRetry);
    retry.onClick.AddListener([lc] { lc->OnNext(); });

    ui::UIView& rateView = View(canvas, "Results", "RateUs", false, kPanel);
    lc->RateUsView = &rateView;
    Label(rateView.gameObject(), "Question", "ENJOYING THE FIGHT? RATE US!", 70.0f, {0.0f, 120.0f});
    ui::UIButton& rateYes =
        Button(rateView.gameObject(), menu::kRateYesButton, kCentre, {-200.0f, -80.0f},
               {320.0f, 130.0f}, kGreen, "RATE", ui::icons::kStar);
    ui::UIButton& rateNo = Button(rateView.gameObject(), menu::kRateNoButton, kCentre,
                                  {200.0f, -80.0f}, {320.0f, 130.0f}, kGrey, "LATER");
    rateYes.onClick.AddListener([lc] { lc->RateUs(true); });
    rateNo.onClick.AddListener([lc] { lc->RateUs(false); });

    // Coins that burst out of the reward and fly to the wallet while the attractor is on.
    SceneObject& coins = Element(results, "Coins", kCentre, {0.0f, 240.0f}, {10.0f, 10.0f});
    engine::ParticleSystem* coinBurst = coins.AddComponent<engine::ParticleSystem>();
    coinBurst->renderSpace = engine::ParticleRenderSpace::UI;
    coinBurst->startColor = kGold;
    coinBurst->externalForces = true;
    coinBurst->maxParticles = 400;
    // UI pixels: coins a player can count spray out, settle around the reward and wait
    // there for the claim that calls them in.
    coinBurst->shapeRadius = 20.0f;
    coinBurst->startSpeedMin = 250.0f;
    coinBurst->startSpeedMax = 700.0f;
    coinBurst->startSizeMin = 26.0f;
    coinBurst->startSizeMax = 38.0f;
    coinBurst->startLifetimeMin = coinBurst->startLifetimeMax = 60.0f;
    coinBurst->drag = 2.5f;
    lc->CoinParticleSystem = coinBurst;
    // On the wallet's coin; strong enough that every coin is in before the next level loads.
    SceneObject& attractor =
        Element(walletArea, "ParticleForce", kTopRight, {-330.0f, -80.0f}, {10.0f, 10.0f});
    auto* pull = attractor.AddComponent<engine::ParticleForceField>();
    pull->gravity = 6000.0f;
    pull->drag = 0.5f;
    pull->absorbRadius = 40.0f;
    attractor.SetActive(false);
    lc->ParticleForce = &attractor;

    if (refs.enemyManager)
        scene.CreateObject("ResultsAfterFinalBlow")
            .AddComponent<ResultsAfterFinalBlow>()
            ->Bind(refs.enemyManager, lc, refs.lastHitCamera);

    // Black screen over everything; it lifts 1 s after start, and then the boosters decide.
    ui::UIView& black = View(canvas, "Menu", "BlackScreen", true, {0.0f, 0.0f, 0.0f, 1.0f});
    black.onHidden.AddListener([menu] { menu->ShowBoosters(); });

    Timer* timer = refs.levelTimer;
    play.onClick.AddListener([menu, &gameView, hits, timer] {
        menu->HideBoosters();
        menu->Play(&gameView);
        // A fresh count for the level's combo and clock.
        if (hits)
            hits->StartCombo();
        if (timer)
            timer->StartTimer();
    });
    freeCoins.onClick.AddListener([money] { money->ShowAd(); });
    settingsButton.onClick.AddListener([menu, &settingsView] { menu->ShowView(&settingsView); });
    closeSettings.onClick.AddListener([menu, settings, &mainView] {
        settings->OnSettingsClose();
        menu->ShowView(&mainView);
    });
    pause.onClick.AddListener([menu, &pauseView] {
        menu->Pause(&pauseView);  // the pause view stops the fight
    });
    resume.onClick.AddListener([menu, &gameView] {
        menu->Resume();
        menu->ShowView(&gameView);
    });
}

}  // namespace game
