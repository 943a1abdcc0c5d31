#pragma once
// Switches the full-screen views (one current at a time), starts play, resumes game time,
// shows and hides the booster offers, and counts number labels from one value to another.
#include "engine/core/Component.h"

#include <string>

namespace engine::ui {
class UIView;
class TextLabel;
}  // namespace engine::ui

namespace game {

class MainMenu : public engine::Component {
public:
    static MainMenu* Instance;

    engine::ui::UIView* CurrentView = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Hides every view named like the current one, shows every view named like `uIView`.
    void ShowView(engine::ui::UIView* uIView);
    void Play(engine::ui::UIView* uIView);
    void Pause(engine::ui::UIView* uIView);
    void Resume();
    /// Counts `text` from `start` to `end` over 1 s of game time in the numeric `format`.
    void TextCounter(float start, float end, engine::ui::TextLabel* text,
                     const std::string& format);
    void HideBoosters();
    void ShowBoosters();
};

/// Marker: its presence tells other components that the game scene is loaded.
class GameManager : public engine::Component {
public:
    static GameManager* Instance;
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace game
