#pragma once
// The one message a player gets when progress cannot be saved ("progress cannot be saved: …"),
// shown on top of everything while the disk refuses writes; the game plays on from memory. It
// also folds the store's journal into the main file when the application goes to the
// background, where it may be ended without notice.
#include "engine/core/Component.h"

#include <string>

namespace engine {
class SceneObject;
namespace ui {
class TextLabel;
}
}  // namespace engine

namespace game {

class SaveWarning : public engine::Component {
public:
    static constexpr const char* kPrefix = "progress cannot be saved: ";

    /// The banner, inactive while saving works, and its label.
    engine::SceneObject* Banner = nullptr;
    engine::ui::TextLabel* Label = nullptr;

    /// A banner along the bottom of `canvas`, built last so it draws over the views.
    static SaveWarning& Build(engine::SceneObject& canvas);

    void Update() override;
    void OnApplicationPause(bool pause) override;
};

}  // namespace game
