#pragma once
// The loading screen: loads a scene by build index while holding it back, shows progress on
// an optional slider with a percentage label, waits an extra time, then lets the scene go
// live and raises OnLoadingComplete. Picks a random background picture and starting hint.
// Creating it switches the engine's information log off for the process (`--log` keeps it).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/SceneManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::ui {
class Image;
class Slider;
class TextLabel;
}  // namespace engine::ui

namespace game {

class Loading : public engine::Component {
public:
    Loading();

    engine::LoadSceneMode loadSceneMode = engine::LoadSceneMode::Single;
    static Loading* Instance;
    float ExtraTime = 0.0f;
    engine::ui::Slider* bar = nullptr;
    engine::ui::TextLabel* LoadingText = nullptr;
    engine::ui::TextLabel* HintText = nullptr;
    int32_t hintCounter = 0;
    std::vector<std::string> Hints;
    engine::ui::Image* BG = nullptr;
    /// Names of the candidate background pictures (sprites of `BG`).
    std::vector<std::string> BGSprites;
    engine::Action OnLoadingComplete;
    std::shared_ptr<engine::AsyncOperation> async;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Starts LoadLevel(no). Ignored (logged) while a load of this screen is under way.
    void StartLoadingLevel(int32_t no);
    engine::Routine LoadLevel(int32_t no);
    void UnLoadLevel(int32_t no);
    /// Progress poll of the path without a slider.
    void CheckLoading();
    /// One slider step of the path with a slider.
    void StartLoading();
    void LoadingComplete();
    /// Next hint, wrapping to the first after the last; shown in HintText.
    void ChangeHint();
    void LoadingAnimation();

    /// Seconds of polling below the ready threshold after which a stuck load is logged.
    static constexpr float kSlowLoadSeconds = 30.0f;

private:
    bool Ready() const;
    void ShowHint();
    void ShowPercent(float value);
    void NoteWaiting(float seconds);

    bool loading_ = false;
    float waitedSeconds_ = 0.0f;
    bool slowLogged_ = false;
};

}  // namespace game
