/*
 * Acts as an ad network inside the engine: loads, fills, retries and initialisation run off one
 * timer list, and one countdown drives whichever full-screen ad is open. A full-screen ad passes
 * from Load through After to FinishLoad, then from Show to Open, and ends in PressClose and
 * CloseOpenAd. Banner and native views use the same timers but draw themselves once they are both
 * loaded and visible. Initialize either schedules FinishInitialize or waits for AnswerPrivacy,
 * whose answer is kept in a small file. Views and network hold pointers to each other, so each
 * cuts the tie when it is destroyed first.
 */
#include "engine/ads/SimulatedAds.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIButton.h"

#include "engine/platform/DataFolder.h"
#include "engine/platform/Preferences.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace engine::ads {

namespace {

// The layers are relative to this: banners and native ads draw at 999, the full-screen placeholder
// at 1000 and the privacy dialog at 1001.
constexpr int kAdCanvasOrder = 1000;

SceneObject& Canvas(const char* name, int order) {
    // Kept alive: an interstitial may open in the frame that loads the next scene.
    SceneObject& root = Engine::Get().scenes().KeepAliveScene().CreateObject(name);
    root.AddComponent<ui::Canvas>()->sortingOrder = order;
    return root;
}

// The anchor also serves as the pivot, so the offset is measured between matching points of panel
// and parent: anchor {1, 1} with offset {-40, -40} puts the top right corner 40 units inside the
// parent's.
ui::Image& Panel(SceneObject& parent, const char* name, glm::vec2 size, glm::vec2 anchor,
                 glm::vec2 offset, const glm::vec4& colour) {
    SceneObject& e = ui::CreateElement(parent, name, size);
    auto& r = ui::RectOf(e);
    r.SetAnchors(anchor, anchor);
    r.pivot = anchor;
    r.anchoredPosition = offset;
    auto* image = e.AddComponent<ui::Image>();
    image->color = colour;
    return *image;
}

// The text stretches over its parent, so callers place a label by giving it a panel of its own,
// often a fully transparent one.
ui::TextLabel& Label(SceneObject& parent, const char* name, const std::string& text, float fontSize,
                     const glm::vec4& colour) {
    SceneObject& e = ui::CreateElement(parent, name);
    ui::RectOf(e).Stretch();
    auto* label = e.AddComponent<ui::TextLabel>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = colour;
    return *label;
}

// The answer is remembered beside the saved state (memory-only stores remember nothing), so
// the question comes once per installation, not once per launch.
std::filesystem::path ConsentFile() {
    const std::filesystem::path prefs = Preferences::Get().path();
    // An empty path must stay empty, since joining the name to it would give a relative file in
    // the working directory.
    return prefs.empty() ? std::filesystem::path() : prefs.parent_path() / "nuvra-consent";
}

/// The remembered answer: nullopt when none is, else whether the player accepted.
std::optional<bool> ConsentRemembered() {
    const std::filesystem::path file = ConsentFile();
    if (file.empty())
        return std::nullopt;
    // A link there is never trusted nor written through: it goes aside and the question
    // is asked again.
    if (IsForeignEntry(file)) {
        const std::filesystem::path aside = MoveAside(file);
        RB_LOG_WARN("ads: {} is not a file; moved it to {}", file.string(),
                    aside.filename().string());
        return std::nullopt;
    }
    // With an error code the query returns false on failure instead of throwing, so a file that is
    // absent or cannot be examined counts as no answer.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    std::ifstream in(file);
    std::string answer;
    // getline drops the newline that RememberConsent writes, so the comparison below sees the bare
    // word.
    std::getline(in, answer);
    // Only a plain "declined" declines: the files written before the choice existed say
    // "accepted".
    return answer != "declined";
}

// A failed write is only logged. AnswerPrivacy has already set the answer in memory, so it holds
// until Reset, after which the question can come again.
void RememberConsent(bool accepted) {
    const std::filesystem::path file = ConsentFile();
    if (file.empty())
        return;
    std::string error;
    if (!ReplaceFile(file, accepted ? "accepted\n" : "declined\n", &error))
        RB_LOG_WARN("ads: cannot remember the privacy answer: {}", error);
}

const char* KindName(FullscreenKind kind) {
    switch (kind) {
        case FullscreenKind::Interstitial:
            return "Advertisement";
        case FullscreenKind::Rewarded:
            return "Rewarded advertisement";
        case FullscreenKind::AppOpen:
            return "Welcome advertisement";
    }
    return "Advertisement";
}

}  // namespace

// One reusable full-screen ad, moving from empty to loading to loaded and back to empty when
// shown. The network owns it and also owns the timers, which is why their callbacks can hold a
// plain this.
class SimulatedAds::SimFullscreen final : public FullscreenAd {
public:
    SimFullscreen(SimulatedAds& net, FullscreenKind kind) : FullscreenAd(kind), net_(net) {}

    void Load() override {
        // Repeated calls while a load is pending or already filled do nothing, so they cannot
        // stack up timers or draw extra fills.
        if (loaded_ || loading_)
            return;
        loading_ = true;
        net_.After(net_.config_.loadDelaySeconds, [this] { FinishLoad(); });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        // When another ad is open the call is dropped but loaded_ stays set, so the same fill can
        // still be shown later.
        if (!loaded_ || net_.open_)
            return;
        // A fill is good for one showing. It is cleared before Open so that a listener of the
        // opening can already call Load for the next one.
        loaded_ = false;
        net_.Open(*this);
    }

    void FinishLoad() {
        loading_ = false;
        if (net_.Fills()) {
            // Set before the listeners run, so one of them may call Show straight away.
            loaded_ = true;
            Loaded.Invoke();
            return;
        }
        // loading_ is already false here, so a listener may call Load itself. An automatic retry
        // that falls due while that load is pending or filled returns at once.
        LoadFailed.Invoke(AdError{204, "No fill"});
        if (autoDelayOnLoadFailure)
            net_.After(net_.config_.retryDelaySeconds, [this] { Load(); });
    }
    // Raises no event. The matching load timer is dropped by SimulatedAds::Reset, so clearing
    // loading_ is what lets Load work again.
    void Reset() { loaded_ = loading_ = false; }

    using FullscreenAd::NotifyClosed;
    using FullscreenAd::NotifyOpened;

private:
    SimulatedAds& net_;
    bool loaded_ = false;
    bool loading_ = false;
};

/// A banner or native view, drawn where the game placed it while shown and filled: a strip
/// at the screen's edge (a banner) or a box (a native ad). A banner at the bottom or top
/// edge reports the strip it covers (Screen::adInsets), so the game's controls keep clear.
class SimulatedAds::SimView final : public AdView {
public:
    static constexpr float kBannerHeight = 150.0f;  // UI units: 50 dp on a 360 dp phone
    static constexpr float kStandardWidth = 960.0f;

    SimView(SimulatedAds& net, bool banner, bool adaptive, int alignment, glm::vec2 offset,
            glm::vec2 size)
        : net_(&net),
          alive_(std::make_shared<bool>(true)),
          banner_(banner),
          adaptive_(adaptive),
          alignment_(alignment),
          offset_(offset),
          size_(size) {
        net.views_.push_back(this);
    }
    // After Detach net_ is null and the list is left alone, as the network may be gone by then.
    ~SimView() override {
        DropUi();
        if (net_)
            std::erase(net_->views_, this);
    }

    void Load() override {
        if (destroyed_ || !net_)
            return;
        std::weak_ptr<bool> alive = alive_;
        net_->After(net_->config_.loadDelaySeconds, [this, alive] {
            // The order of the tests matters: destroyed_ and net_ are members of the view, so they
            // may be read only once alive has shown that the view still exists.
            if (alive.expired() || destroyed_ || !net_)
                return;
            if (net_->Fills()) {
                // Set before the listeners, so one that calls Show draws the view at once. The
                // Refresh after them then finds root_ set and does not draw a second one.
                loaded_ = true;
                Loaded.Invoke();
                Refresh();
            } else {
                FailedToLoad.Invoke(AdError{204, "No fill"});
            }
        });
    }
    void Show() override {
        // Destroy is final: a later Show leaves the view hidden.
        visible_ = !destroyed_;
        Refresh();
    }
    void Hide() override {
        visible_ = false;
        Refresh();
    }
    void Destroy() override {
        destroyed_ = true, visible_ = false;
        Refresh();
    }
    // Draw reads the colour, so a change made while the view is on screen shows the next time it
    // is drawn.
    void SetBackgroundColor(const glm::vec4& colour) override { background_ = colour; }
    bool isVisible() const override { return visible_; }
    bool isDestroyed() const override { return destroyed_; }

    /// The scenes went (an engine reset): the drawn strip went with them.
    void ForgetUi() {
        // Only the pointer is cleared, because the object is gone already. The insets live outside
        // the scenes and still have to be given back. visible_ and loaded_ stay, so a later
        // Refresh can draw again.
        root_ = nullptr;
        Uncover();
    }
    // Called by the network's destructor. With net_ null, Load returns at once and Refresh can no
    // longer draw.
    void Detach() {
        DropUi();
        net_ = nullptr;
    }

private:
    // The one place that decides between drawing and removing. Show, Hide, Destroy and a finished
    // load only change flags and call it, and calling it again with the same flags changes nothing
    // on screen.
    void Refresh() {
        const bool drawn = visible_ && loaded_ && net_;
        if (!drawn) {
            DropUi();
            return;
        }
        if (!root_)
            Draw();
    }
    void DropUi() {
        if (root_)
            engine::Destroy(root_);
        root_ = nullptr;
        Uncover();
    }
    void Uncover() {
        // Only a view that took a strip clears the insets, so hiding a native ad does not wipe
        // those of a banner.
        if (covering_)
            Screen::adInsets = glm::vec4{0.0f};
        covering_ = false;
    }
    void Draw() {
        using namespace align;
        // Left wins over right and bottom over top when both bits are set, and an axis with
        // neither is centred. kBottom alone gives (0.5, 0), the middle of the bottom edge.
        const float ax = (alignment_ & kLeft) ? 0.0f : (alignment_ & kRight) ? 1.0f : 0.5f;
        const float ay = (alignment_ & kBottom) ? 0.0f : (alignment_ & kTop) ? 1.0f : 0.5f;
        root_ = &Canvas(banner_ ? "AdBanner" : "AdNative", kAdCanvasOrder - 1);
        // Zero alpha, the initial value, stands for no colour chosen and gives a light grey.
        const glm::vec4 face =
            background_.a > 0.0f ? background_ : glm::vec4{0.93f, 0.93f, 0.95f, 1.0f};
        glm::vec2 size = banner_ ? glm::vec2{kStandardWidth, kBannerHeight} : size_;
        ui::Image& strip = Panel(*root_, "Ad", size, {ax, ay}, offset_, face);
        if (banner_ && adaptive_) {
            // The anchors reach both side edges with no width added, so an adaptive banner spans
            // the screen instead of kStandardWidth.
            auto& r = ui::RectOf(strip.gameObject());
            r.anchorMin = {0.0f, ay};
            r.anchorMax = {1.0f, ay};
            r.sizeDelta = {0.0f, kBannerHeight};
        }
        // Picks readable text for any background: the default grey comes to about 0.93 and gets
        // dark ink, while pure blue comes to 0.11 and gets white.
        const float luminance = 0.3f * face.r + 0.59f * face.g + 0.11f * face.b;
        const glm::vec4 ink =
            luminance > 0.5f ? glm::vec4{0.1f, 0.1f, 0.12f, 1.0f} : glm::vec4{1.0f};
        const std::string what = banner_ ? "Nuvra test banner" : "Nuvra native ad";
        Label(strip.gameObject(), "Text",
              net_->personalisedAds() ? what : what + "  (non-personalised)",
              banner_ ? 40.0f : 32.0f, ink);
        ui::Image& mark = Panel(strip.gameObject(), "AdMark", {56, 32}, {0.0f, 1.0f}, {6, -6},
                                {0.95f, 0.75f, 0.1f, 1.0f});
        Label(mark.gameObject(), "Text", "Ad", 24.0f, {0.1f, 0.1f, 0.1f, 1.0f});
        // A banner on the bottom or top edge takes that strip from the game.
        if (banner_ && (ay == 0.0f || ay == 1.0f)) {
            // The bottom strip is reported in y and the top one in w. ay is assigned exactly 0,
            // 0.5 or 1, so the equality tests hold and a vertically centred banner reports
            // nothing.
            Screen::adInsets = ay == 0.0f ? glm::vec4{0.0f, kBannerHeight, 0.0f, 0.0f}
                                          : glm::vec4{0.0f, 0.0f, 0.0f, kBannerHeight};
            covering_ = true;
        }
    }

    // Null once the network has detached the view.
    SimulatedAds* net_;
    std::shared_ptr<bool> alive_;  // timers of a freed view find it expired
    bool banner_;
    bool adaptive_;
    int alignment_;
    glm::vec2 offset_;
    glm::vec2 size_;
    bool visible_ = false;
    bool loaded_ = false;
    bool destroyed_ = false;
    bool covering_ = false;
    glm::vec4 background_{0.0f};
    // The canvas in the kept-alive scene, or null while nothing is drawn.
    SceneObject* root_ = nullptr;
};

SimulatedAds::SimulatedAds(SimulatedAdsConfig config)
    : System(SystemOrder::Game),
      config_(config),
      rng_(config.seed),
      interstitial_(std::make_unique<SimFullscreen>(*this, FullscreenKind::Interstitial)),
      rewarded_(std::make_unique<SimFullscreen>(*this, FullscreenKind::Rewarded)),
      appOpen_(std::make_unique<SimFullscreen>(*this, FullscreenKind::AppOpen)) {
    // Comes last, when every member is ready for LateUpdate and Reset. The destructor takes the
    // registration back.
    Engine::Get().AddSystem(this);
}

SimulatedAds::~SimulatedAds() {
    DropUi(placeholder_);
    DropUi(privacyDialog_);
    // The views belong to whoever called CreateBanner or CreateNative and may outlive the network.
    // Once detached, their destructors no longer reach for views_.
    for (SimView* view : std::vector<SimView*>(views_))
        view->Detach();
    views_.clear();
    Engine::Get().RemoveSystem(this);
}

FullscreenAd& SimulatedAds::Interstitial() {
    return *interstitial_;
}
FullscreenAd& SimulatedAds::Rewarded() {
    return *rewarded_;
}
FullscreenAd& SimulatedAds::AppOpen() {
    return *appOpen_;
}

SimulatedAds* SimulatedAds::Current() {
    return dynamic_cast<SimulatedAds*>(&Sdk());
}

// A negative delay counts as zero. Nothing fires inside this call: even a zero delay waits for
// LateUpdate, so callers can finish their own work first.
void SimulatedAds::After(float seconds, std::function<void()> fire) {
    timers_.push_back({Time::unscaledTime + std::max(0.0f, seconds), std::move(fire)});
}

bool SimulatedAds::Fills() {
    // Dropping 11 of the 64 bits leaves the 53 a double holds exactly, and scaling by 2^-53 gives
    // a value from 0 up to but not including 1. A fill rate of 1 therefore fills every time and 0
    // never does. Each call uses up one draw, so the order of requests matters for a given seed.
    const double draw = static_cast<double>(rng_() >> 11) * 0x1.0p-53;
    return draw < static_cast<double>(config_.fillRate);
}

void SimulatedAds::Initialize() {
    // Calls made while initialisation is under way, including while the dialog waits for an
    // answer, are ignored. Once it has finished, a new call runs it again and raises Initialized
    // again.
    if (initializing_)
        return;
    initializing_ = true;
    // The file is read only while this session has no answer yet.
    if (!privacyAnswered_)
        if (const std::optional<bool> remembered = ConsentRemembered()) {
            privacyAnswered_ = true;
            personalised_ = *remembered;
        }
    if (build_.privacyDialog && config_.askPrivacy && !privacyAnswered_) {
        privacyOpen_ = true;  // initialisation goes on once the player has answered
        ShowPrivacyDialog();
        return;
    }
    After(config_.initDelaySeconds, [this] { FinishInitialize(); });
}

void SimulatedAds::AnswerPrivacy(bool accepted) {
    // Both buttons and outside callers come through here. A second answer is dropped, so
    // FinishInitialize is scheduled once per dialog.
    if (!privacyOpen_)
        return;
    privacyOpen_ = false;
    privacyAnswered_ = true;
    personalised_ = accepted;
    DropUi(privacyDialog_);
    // DropUi clears only the root it is given, so pointers to the controls beneath it have to be
    // cleared separately.
    privacyAccept_ = privacyDecline_ = nullptr;
    RB_LOG_INFO("ads: privacy dialog answered, consent {}", accepted);
    RememberConsent(accepted);
    After(config_.initDelaySeconds, [this] { FinishInitialize(); });
}

void SimulatedAds::FinishInitialize() {
    // Cleared before the event, so a listener may call Initialize again, for example after a
    // failure.
    initializing_ = false;
    if (config_.initSucceeds)
        Initialized.Invoke(true, AdError{0, "none"});
    else
        Initialized.Invoke(false, AdError{-1, "initialisation failed"});
}

std::unique_ptr<AdView> SimulatedAds::CreateBanner(BannerSize size, int alignment) {
    const bool adaptive = size == BannerSize::Adaptive && build_.adaptiveBanners;
    // Offset and size are zero because a banner sits flush with its edge and Draw takes its size
    // from the constants in SimView.
    return std::make_unique<SimView>(*this, true, adaptive, alignment, glm::vec2{0.0f},
                                     glm::vec2{0.0f});
}

std::unique_ptr<AdView> SimulatedAds::CreateNative(int alignment, int offsetX, int offsetY,
                                                   int width, int height) {
    // The interface's y axis points up, so offsetY is negated: 20 moves the box 20 units down.
    // Width and height are raised to at least 1.
    return std::make_unique<SimView>(
        *this, false, false, alignment, glm::vec2{float(offsetX), float(-offsetY)},
        glm::vec2{float(std::max(width, 1)), float(std::max(height, 1))});
}

FullscreenKind SimulatedAds::openKind() const {
    // With no ad open this still returns a kind, so ask isAdOpen first.
    return open_ ? open_->kind() : FullscreenKind::Interstitial;
}

// Called from SimFullscreen::Show, which has checked that no other ad is open. open_ and
// remaining_ must be set before ShowPlaceholder, which reads both, and the opened event comes last
// so that listeners find the ad on screen.
void SimulatedAds::Open(SimFullscreen& ad) {
    open_ = &ad;
    earned_ = false;
    switch (ad.kind()) {
        case FullscreenKind::Interstitial:
            remaining_ = config_.interstitialSeconds;
            break;
        case FullscreenKind::Rewarded:
            remaining_ = config_.rewardedSeconds;
            break;
        case FullscreenKind::AppOpen:
            remaining_ = config_.appOpenSeconds;
            break;
    }
    ShowPlaceholder();
    ad.NotifyOpened();
}

bool SimulatedAds::canClose() const {
    if (!open_)
        return false;
    return open_->kind() == FullscreenKind::Rewarded || remaining_ <= 0.0f;
}

void SimulatedAds::PressClose() {
    // Checked here as well as by hiding the button, so a call from code cannot cut a countdown
    // short.
    if (canClose())
        CloseOpenAd();
}

// Needs an open ad, which canClose guarantees. The state is cleared before NotifyClosed because a
// listener may show the next ad at once, and clearing afterwards would wipe that ad's placeholder
// and countdown.
void SimulatedAds::CloseOpenAd() {
    SimFullscreen* ad = open_;
    open_ = nullptr;
    remaining_ = 0.0f;
    DropUi(placeholder_);
    countdownLabel_ = nullptr;
    closeButton_ = nullptr;
    ad->NotifyClosed();
}

// Takes the pointer by reference so that the caller's member becomes null too. A null root is
// accepted.
void SimulatedAds::DropUi(SceneObject*& root) {
    if (root)
        Destroy(root);
    root = nullptr;
}

void SimulatedAds::ShowPlaceholder() {
    DropUi(placeholder_);
    SceneObject& root = Canvas("AdPlaceholder", kAdCanvasOrder);
    placeholder_ = &root;
    // A full-screen backdrop that takes every tap meant for the game below.
    ui::Image& backdrop =
        Panel(root, "Backdrop", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0.07f, 0.07f, 0.09f, 1.0f});
    ui::RectOf(backdrop.gameObject()).Stretch();
    Label(Panel(root, "Title", {1200, 160}, {0.5f, 0.6f}, {0, 0}, {0, 0, 0, 0}).gameObject(),
          "Text", KindName(open_->kind()), 72.0f, glm::vec4(1.0f));
    if (!personalised_)
        Label(Panel(root, "Consent", {1200, 80}, {0.5f, 0.52f}, {0, 0}, {0, 0, 0, 0}).gameObject(),
              "Text", "Non-personalised: no personal data used", 36.0f, {0.75f, 0.75f, 0.8f, 1.0f});
    countdownLabel_ = &Label(
        Panel(root, "Countdown", {1200, 100}, {0.5f, 0.45f}, {0, 0}, {0, 0, 0, 0}).gameObject(),
        "Text", "", 44.0f, {0.8f, 0.8f, 0.8f, 1.0f});
    ui::Image& close =
        Panel(root, "Close", {120, 120}, {1.0f, 1.0f}, {-40, -40}, {0.25f, 0.25f, 0.28f, 1.0f});
    Label(close.gameObject(), "Text", "X", 60.0f, glm::vec4(1.0f));
    closeButton_ = close.gameObject().AddComponent<ui::UIButton>();
    closeButton_->onClick.AddListener([this] { PressClose(); });
    // Sets the first countdown text and the close button's visibility now instead of at the next
    // LateUpdate.
    RefreshPlaceholder();
}

void SimulatedAds::RefreshPlaceholder() {
    if (!open_ || !countdownLabel_)
        return;
    // Rounded up, so 4.2 seconds left reads as 5 and zero appears only when the time has really
    // run out.
    const int seconds = static_cast<int>(std::ceil(remaining_));
    if (open_->kind() == FullscreenKind::Rewarded)
        countdownLabel_->text =
            seconds > 0 ? fmt::format("Reward in {} s", seconds) : std::string("Reward earned");
    else
        countdownLabel_->text = seconds > 0 ? fmt::format("Close in {} s", seconds) : "";
    closeButton_->gameObject().SetActive(canClose());
}

void SimulatedAds::ShowPrivacyDialog() {
    DropUi(privacyDialog_);
    const PrivacyDialogConfig& c = build_.privacy;
    SceneObject& root = Canvas("PrivacyDialog", kAdCanvasOrder + 1);
    privacyDialog_ = &root;
    ui::Image& backdrop =
        Panel(root, "Backdrop", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0.0f, 0.0f, 0.0f, 0.6f});
    ui::RectOf(backdrop.gameObject()).Stretch();
    ui::Image& content =
        Panel(root, "Content", {1000, 560}, {0.5f, 0.5f}, {0, 0}, c.contentBackground);
    Label(Panel(content.gameObject(), "Title", {1000, 120}, {0.5f, 1.0f}, {0, 0}, c.titleBackground)
              .gameObject(),
          "Text", "Your privacy", 52.0f, c.titleText);
    Label(Panel(content.gameObject(), "Body", {900, 260}, {0.5f, 0.5f}, {0, 0}, {0, 0, 0, 0})
              .gameObject(),
          "Text", "Ads help keep this game free. We and our partners use data to show them.", 34.0f,
          c.contentText);
    // Both answers side by side, equally easy to reach; declining still plays, with ads
    // that use no personal data.
    ui::Image& accept = Panel(content.gameObject(), "Accept", {360, 110}, {0.5f, 0.0f}, {0, 40},
                              c.buttonBackground);
    accept.sprite = "button";
    Label(accept.gameObject(), "Text", "Accept", 44.0f, c.buttonText);
    privacyAccept_ = accept.gameObject().AddComponent<ui::UIButton>();
    privacyAccept_->onClick.AddListener([this] { AnswerPrivacy(true); });
    // Accept is 360 wide around the centre and so starts at -180. Decline is 260 wide around -330
    // and ends at -200, which leaves a gap of 20 between them. Changing either width means working
    // out this offset again.
    ui::Image& decline = Panel(content.gameObject(), "Decline", {260, 110}, {0.5f, 0.0f},
                               {-330, 40}, c.declineBackground);
    decline.sprite = "button";
    Label(decline.gameObject(), "Text", "Decline", 44.0f, c.declineText);
    privacyDecline_ = decline.gameObject().AddComponent<ui::UIButton>();
    privacyDecline_->onClick.AddListener([this] { AnswerPrivacy(false); });
}

void SimulatedAds::LateUpdate() {
    // Once the countdown reaches zero this block stops running, so the last refresh has to be the
    // one made in that same frame.
    if (open_ && remaining_ > 0.0f) {
        remaining_ = std::max(0.0f, remaining_ - Time::unscaledDeltaTime);
        // The reward comes in the frame where the countdown reaches zero, with the ad still open.
        // Closing a 15 second ad with 3 seconds left clears open_, so this is not reached.
        if (remaining_ <= 0.0f && open_->kind() == FullscreenKind::Rewarded && !earned_) {
            earned_ = true;
            open_->Earned.Invoke();
        }
        // A listener of Earned may have closed the ad, in which case this finds open_ null and
        // returns.
        RefreshPlaceholder();
    }
    // Fired timers may add new ones; take the due ones out first.
    std::vector<Timer> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        // The small margin keeps rounding from holding a timer back for another frame when it is
        // due exactly now.
        if (it->dueRealSeconds <= Time::unscaledTime + 1e-9) {
            due.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    // Timers due in the same frame fire in the order they were added, not by due time. Any that
    // they add wait for the next LateUpdate, even with no delay.
    for (auto& t : due)
        t.fire();
}

void SimulatedAds::Reset() {
    // The scenes, kept ones included, are gone already: only forget the UI.
    placeholder_ = privacyDialog_ = nullptr;
    countdownLabel_ = nullptr;
    closeButton_ = privacyAccept_ = privacyDecline_ = nullptr;
    // The views stay registered, since their owners still hold them.
    for (SimView* view : views_)
        view->ForgetUi();
    // This drops pending loads, retries and initialisation. The loading and initializing flags
    // below must be cleared with it, or Load and Initialize would keep waiting for timers that no
    // longer exist.
    timers_.clear();
    rng_.seed(config_.seed);  // a rerun with the same seed sees the same fills
    // The ad is dropped without NotifyClosed, so its listeners hear nothing of a reset.
    open_ = nullptr;
    remaining_ = 0.0f;
    earned_ = false;
    privacyOpen_ = false;
    privacyAnswered_ = false;  // a restart knows only what the data folder remembers
    initializing_ = false;
    interstitial_->Reset();
    rewarded_->Reset();
    appOpen_->Reset();
}

}  // namespace engine::ads
