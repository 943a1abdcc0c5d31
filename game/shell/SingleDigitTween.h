#pragma once
// Pops the characters of a label that changed since the last look: a counter going from
// 120 to 125 pops only its last digit.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/ui/CharTweener.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class TextLabel;
}
}  // namespace engine

namespace game {

class SingleDigitTween : public engine::Component {
public:
    engine::ui::TextLabel* Target = nullptr;
    engine::ui::CharTweener _tweener;
    float TimeIn = 0.5f;
    float TimeOut = 0.5f;
    glm::vec3 CharScale{0.0f};
    engine::tween::Ease EaseIn = engine::tween::Ease::OutQuad;
    engine::tween::Ease EaseOut = engine::tween::Ease::OutElastic;
    float Amp = 2.0f;
    float Per = 0.2f;
    std::vector<char> chars;
    std::vector<char> temp;
    bool IsActive = false;
    bool Auto = true;
    float checkTime = 0.5f;
    engine::WaitForSecondsRealtime waitforSeconds;
    bool isPolling = false;

    void Visible();
    void NotVisible();
    void SetTweenText(engine::ui::TextLabel* tMP_Text);
    void GetChangedIndex(engine::SceneObject* text);
    void PlayAnimation();
    void ScaleSingleDigits(int index);
    engine::Routine CheckIfChange();

    void Start() override;
    void OnDisable() override;

private:
    void Look();
};

}  // namespace game
