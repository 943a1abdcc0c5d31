/*
 * Imitates an ad network in-process, with load delays, missing fills, ad lengths and a privacy
 * dialog taken from the config. Loading and initialisation queue closures through After;
 * LateUpdate fires those that are due and counts down the open ad. One full-screen ad at most is
 * open at a time, held in open_ until PressClose or Reset. The constructor registers the object
 * with Engine and the destructor removes it.
 */
#include "engine/platform/ads/SimulatedAds.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine::ads {

// The network owns these ads as well as the timers, so timer closures capture plain `this`,
// without the check SimView needs. loaded_ and loading_ are not true together.
class SimulatedAds::SimFullscreen final : public FullscreenAd {
public:
    SimFullscreen(SimulatedAds& net, FullscreenKind kind) : FullscreenAd(kind), net_(net) {}

    // A call while loading or loaded does nothing, so one load means one timer and one result.
    void Load() override {
        if (loaded_ || loading_)
            return;
        loading_ = true;
        net_.After(net_.config_.loadDelaySeconds, [this] { FinishLoad(); });
    }
    bool IsLoaded() const override { return loaded_; }
    // Showing uses up the load, and the ad must be loaded again afterwards. If another ad is open
    // the call is ignored and this one stays loaded.
    void Show() override {
        if (!loaded_ || net_.open_)
            return;
        loaded_ = false;
        net_.Open(*this);
    }

    // The flags change before the listeners run, so a Loaded listener can call Show at once. If a
    // LoadFailed listener calls Load itself, the automatic retry finds the ad loading or loaded
    // and does nothing.
    void FinishLoad() {
        loading_ = false;
        if (net_.Fills()) {
            loaded_ = true;
            Loaded.Invoke();
            return;
        }
        LoadFailed.Invoke(AdError{204, "No fill"});
        if (autoDelayOnLoadFailure)
            net_.After(net_.config_.retryDelaySeconds, [this] { Load(); });
    }
    // Does not cancel a pending load; SimulatedAds::Reset clears the timers first, or an old
    // FinishLoad would still report.
    void Reset() { loaded_ = loading_ = false; }

    using FullscreenAd::NotifyClosed;
    using FullscreenAd::NotifyOpened;

private:
    SimulatedAds& net_;
    bool loaded_ = false;
    bool loading_ = false;
};

// The caller owns a view and may free it while its load timer is still pending.
class SimulatedAds::SimView final : public AdView {
public:
    explicit SimView(SimulatedAds& net) : net_(net), alive_(std::make_shared<bool>(true)) {}

    void Load() override {
        if (destroyed_)
            return;
        // The closure holds a weak pointer: a shared one would keep the flag alive, and a freed
        // view would never look expired.
        std::weak_ptr<bool> alive = alive_;
        net_.After(net_.config_.loadDelaySeconds, [this, alive] {
            // The flag is tested first because destroyed_ is itself a member of a view that may be
            // gone.
            if (alive.expired() || destroyed_)
                return;
            if (net_.Fills())
                Loaded.Invoke();
            else
                FailedToLoad.Invoke(AdError{204, "No fill"});
        });
    }
    void Show() override { visible_ = !destroyed_; }
    void Hide() override { visible_ = false; }
    void Destroy() override { destroyed_ = true, visible_ = false; }
    void SetBackgroundColor(const glm::vec4& colour) override { background_ = colour; }
    bool isVisible() const override { return visible_; }
    bool isDestroyed() const override { return destroyed_; }

private:
    SimulatedAds& net_;
    std::shared_ptr<bool> alive_;  // timers of a freed view find it expired
    bool visible_ = false;
    bool destroyed_ = false;
    glm::vec4 background_{0.0f};
};

SimulatedAds::SimulatedAds(SimulatedAdsConfig config)
    : config_(config),
      rng_(config.seed),
      interstitial_(std::make_unique<SimFullscreen>(*this, FullscreenKind::Interstitial)),
      rewarded_(std::make_unique<SimFullscreen>(*this, FullscreenKind::Rewarded)),
      appOpen_(std::make_unique<SimFullscreen>(*this, FullscreenKind::AppOpen)) {
    Engine::Get().AddSystem(this);
}

SimulatedAds::~SimulatedAds() {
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

// Null when the SDK in use is of another type.
SimulatedAds* SimulatedAds::Current() {
    return dynamic_cast<SimulatedAds*>(&Sdk());
}

// Deadlines use unscaled time, so slowing or stopping game time does not hold them up. A negative
// delay counts as zero, and even then the closure waits for a LateUpdate instead of running inside
// this call.
void SimulatedAds::After(float seconds, std::function<void()> fire) {
    timers_.push_back({Time::unscaledTime + std::max(0.0f, seconds), std::move(fire)});
}

// The shift keeps 53 bits, the precision of a double, and the factor scales them to 0 <= draw < 1.
// A rate of 0 therefore never fills and a rate of 1 always does.
bool SimulatedAds::Fills() {
    const double draw = static_cast<double>(rng_() >> 11) * 0x1.0p-53;
    return draw < static_cast<double>(config_.fillRate);
}

// initializing_ stays set while the privacy dialog is open, so repeated calls queue nothing.
// AnswerPrivacy picks up from there.
void SimulatedAds::Initialize() {
    if (initializing_)
        return;
    initializing_ = true;
    if (build_.privacyDialog && config_.askPrivacy && !privacyAnswered_) {
        privacyOpen_ = true;  // initialisation goes on once the player has answered
        return;
    }
    After(config_.initDelaySeconds, [this] { FinishInitialize(); });
}

// Either answer lets initialisation go on; here the consent is only logged.
void SimulatedAds::AnswerPrivacy(bool accepted) {
    if (!privacyOpen_)
        return;
    privacyOpen_ = false;
    privacyAnswered_ = true;
    RB_LOG_INFO("ads: privacy dialog answered, consent {}", accepted);
    After(config_.initDelaySeconds, [this] { FinishInitialize(); });
}

void SimulatedAds::FinishInitialize() {
    initializing_ = false;
    if (config_.initSucceeds)
        Initialized.Invoke(true, AdError{0, "none"});
    else
        Initialized.Invoke(false, AdError{-1, "initialisation failed"});
}

std::unique_ptr<AdView> SimulatedAds::CreateBanner(BannerSize, int) {
    return std::make_unique<SimView>(*this);
}

std::unique_ptr<AdView> SimulatedAds::CreateNative(int, int, int, int, int) {
    return std::make_unique<SimView>(*this);
}

// Interstitial is also the answer when no ad is open, so the result means something only while one
// is.
FullscreenKind SimulatedAds::openKind() const {
    return open_ ? open_->kind() : FullscreenKind::Interstitial;
}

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
    ad.NotifyOpened();
}

// A rewarded ad can be closed early, which forfeits the reward; the other kinds must run out
// first.
bool SimulatedAds::canClose() const {
    if (!open_)
        return false;
    return open_->kind() == FullscreenKind::Rewarded || remaining_ <= 0.0f;
}

void SimulatedAds::PressClose() {
    if (canClose())
        CloseOpenAd();
}

// Needs an open ad, which PressClose ensures through canClose. The state is cleared before the
// notification, so a listener may show the next ad at once; clearing afterwards would wipe out
// that new ad.
void SimulatedAds::CloseOpenAd() {
    SimFullscreen* ad = open_;
    open_ = nullptr;
    remaining_ = 0.0f;
    ad->NotifyClosed();
}

void SimulatedAds::LateUpdate() {
    if (open_ && remaining_ > 0.0f) {
        remaining_ = std::max(0.0f, remaining_ - Time::unscaledDeltaTime);
        // With 0.02 s left and a frame of 0.03 s, remaining_ stops at 0 and Earned fires in this
        // frame. Later frames fail the outer test, so it fires once per showing.
        if (remaining_ <= 0.0f && open_->kind() == FullscreenKind::Rewarded && !earned_) {
            earned_ = true;
            open_->Earned.Invoke();
        }
    }
    // Fired timers may add new ones; take the due ones out first.
    std::vector<Timer> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->dueRealSeconds <= Time::unscaledTime + 1e-9) {
            due.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& t : due)
        t.fire();
}

// Drops everything pending without telling listeners. privacyAnswered_ is kept, so a dialog
// already answered does not return.
void SimulatedAds::Reset() {
    timers_.clear();
    open_ = nullptr;
    remaining_ = 0.0f;
    earned_ = false;
    privacyOpen_ = false;
    initializing_ = false;
    interstitial_->Reset();
    rewarded_->Reset();
    appOpen_->Reset();
}

}  // namespace engine::ads
