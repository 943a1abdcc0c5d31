#pragma once
// A UI element that takes pointer events. Points are screen pixels, origin bottom-left.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine::ui {

class Selectable : public Component {
public:
    bool interactable = true;

    virtual void OnPointerDown(glm::vec2 /*screen*/) {}
    virtual void OnDrag(glm::vec2 /*screen*/) {}
    /// `inside`: the pointer was released over this element.
    virtual void OnPointerUp(glm::vec2 /*screen*/, bool /*inside*/) {}

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace engine::ui
