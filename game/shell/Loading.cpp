/*
 * Runs the loading screen. StartLoadingLevel starts LoadLevel, which loads the scene with
 * activation held back; then StartLoading moves the bar, or CheckLoading polls when there is no
 * bar, until Ready. Both paths end in LoadingComplete, which releases the scene, raises
 * OnLoadingComplete and lets another load begin. `async` holds the current operation for all these
 * steps, and `loading_` keeps a second load out.
 */
#include "game/shell/Loading.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "game/foundation/WaitExtension.h"
#include "game/shell/MainMenu.h"

#include <algorithm>
#include <cmath>

namespace game {

Loading* Loading::Instance = nullptr;

namespace {
// While activation is held the engine's progress stops here once the scene is built.
constexpr float kReadyProgress = 0.9f;
constexpr float kStartDelaySeconds = 1.0f;
constexpr float kFirstPollSeconds = 2.0f;
constexpr float kPollSeconds = 1.0f;
constexpr float kStepTweenSeconds = 1.0f;
constexpr float kSweepSeconds = 2.0f;
constexpr float kCompleteDelaySeconds = 1.0f;
constexpr float kResetDelaySeconds = 0.25f;
const glm::vec2 kBackgroundInGameScene{0.0f, 100.0f};
}  // namespace

Loading::Loading() {
    // These names must match the strings given to Invoke below.
    RegisterOperation("CheckLoading", [this] { CheckLoading(); });
    RegisterOperation("StartLoading", [this] { StartLoading(); });
    RegisterOperation("LoadingComplete", [this] { LoadingComplete(); });
}

void Loading::Awake() {
    if (!Instance)
        Instance = this;
    engine::log::SetEnabled(false);
}

void Loading::OnDestroy() {
    // A stale pointer would outlive the screen and the next one would never register.
    if (Instance == this)
        Instance = nullptr;
}

void Loading::Start() {
    if (GameManager::Instance && BG)
        engine::ui::RectOf(BG->gameObject()).anchoredPosition = kBackgroundInGameScene;
    hintCounter = Hints.empty() ? 0 : engine::Random::Range(0, static_cast<int>(Hints.size()));
    if (BG && !BGSprites.empty())
        BG->sprite = BGSprites[static_cast<size_t>(
            engine::Random::Range(0, static_cast<int>(BGSprites.size())))];
    ShowHint();
}

void Loading::StartLoadingLevel(int32_t no) {
    // A second routine would take over `async` and leave the first scene staged for ever.
    if (loading_) {
        RB_LOG_WARN("loading: scene {} asked for while a load is running; ignored", no);
        return;
    }
    loading_ = true;
    StartRoutine(LoadLevel(no));
}

engine::Routine Loading::LoadLevel(int32_t no) {
    LoadingAnimation();
    co_await engine::WaitForSeconds{kStartDelaySeconds};
    async = engine::Engine::Get().scenes().LoadSceneAsync(no, loadSceneMode);
    // Held until LoadingComplete, so the new scene cannot take over while the bar is still moving.
    async->allowSceneActivation = false;
    waitedSeconds_ = 0.0f;
    slowLogged_ = false;
    if (bar) {
        bar->SetValue(0.0f);
        Invoke("StartLoading", kFirstPollSeconds);
    } else {
        ShowPercent(0.0f);
        Invoke("CheckLoading", kFirstPollSeconds);
    }
}

// Shares `async` with loading, so call it only when no load is running; otherwise Ready would
// measure the unload.
void Loading::UnLoadLevel(int32_t no) {
    async = engine::Engine::Get().scenes().UnloadSceneAsync(no);
    if (async)
        async->allowSceneActivation = true;
}

// Compares with 0.9 because progress does not pass that point while activation is held; waiting
// for 1 would never end.
bool Loading::Ready() const {
    return async && async->progress >= kReadyProgress;
}

// Only warns, once per load, and never gives up. LoadLevel resets the total, which does not
// include the delay before the first check.
void Loading::NoteWaiting(float seconds) {
    waitedSeconds_ += seconds;
    if (!slowLogged_ && waitedSeconds_ >= kSlowLoadSeconds) {
        slowLogged_ = true;
        RB_LOG_WARN("loading: the scene is not ready after {} s; still waiting", waitedSeconds_);
    }
}

void Loading::CheckLoading() {
    // Rescaled so that the held maximum reads as complete: progress 0.45 shows 50%, and 0.9 or
    // more shows 100%.
    if (!bar && async)
        ShowPercent(std::round(std::min(async->progress / kReadyProgress, 1.0f) * 100.0f));
    if (Ready()) {
        Invoke("LoadingComplete", ExtraTime);
        return;
    }
    NoteWaiting(kPollSeconds);
    Invoke("CheckLoading", kPollSeconds);
}

void Loading::StartLoading() {
    if (!bar)
        return;
    engine::ui::Slider* slider = bar;
    // Progress is a fraction; the slider's range is the scene's choice (0..100 here).
    const float progress = async ? async->progress : 0.0f;
    // With a 0..100 slider, progress 0.45 gives a target of 45. A ready scene stops near 90, and
    // the final sweep covers the rest.
    const float to = slider->minValue() + progress * (slider->maxValue() - slider->minValue());
    auto show = [this, slider] { ShowPercent(slider->value()); };
    engine::tween::To<float>([slider] { return slider->value(); },
                             [slider](float v) { slider->SetValue(v); }, to, kStepTweenSeconds)
        .SetTarget(slider)
        .SetLink(&gameObject())
        .OnUpdate(show)
        .OnComplete([this, slider, show] {
            // Progress was read when this tween began, so each further pass starts over with a
            // fresh target.
            if (!Ready()) {
                NoteWaiting(kStepTweenSeconds);
                StartLoading();
                return;
            }
            engine::tween::To<float>([slider] { return slider->value(); },
                                     [slider](float v) { slider->SetValue(v); }, slider->maxValue(),
                                     kSweepSeconds)
                .SetTarget(slider)
                .SetLink(&gameObject())
                .OnUpdate(show)
                .OnComplete([this] { Invoke("LoadingComplete", ExtraTime); });
        });
}

void Loading::LoadingComplete() {
    WaitExtension::Wait(this, kCompleteDelaySeconds, [this] {
        if (async)
            async->allowSceneActivation = true;
        OnLoadingComplete.Invoke();
        WaitExtension::Wait(this, kResetDelaySeconds, [this] {
            if (async)
                async->allowSceneActivation = true;
            if (bar)
                bar->SetValue(0.0f);
            // An additive load leaves this screen alive: it may load again.
            loading_ = false;
        });
    });
}

void Loading::ChangeHint() {
    // With three hints the index goes 0, 1, 2, 0. The signed cast matters for an empty list: the
    // limit becomes -1 and the index stays 0, where an unsigned size would wrap round.
    hintCounter = hintCounter < static_cast<int32_t>(Hints.size()) - 1 ? hintCounter + 1 : 0;
    ShowHint();
}

void Loading::LoadingAnimation() {}

void Loading::ShowHint() {
    if (HintText && hintCounter >= 0 && static_cast<size_t>(hintCounter) < Hints.size())
        HintText->text = Hints[static_cast<size_t>(hintCounter)];
}

// Prints the number as given, so a slider's range must be 0..100 for its value to read as a
// percentage.
void Loading::ShowPercent(float value) {
    if (LoadingText)
        LoadingText->text = engine::ui::FormatFloat(value) + "%";
}

}  // namespace game
