#pragma once
// Lines up the active children in a row, left to right, while the component is enabled.
#include "engine/core/Component.h"

namespace engine::ui {

enum class ChildAlignment { Left, Center, Right };

class LayoutGroup : public Component {
public:
    float spacing = 0.0f;
    float paddingLeft = 0.0f;
    float paddingRight = 0.0f;
    ChildAlignment childAlignment = ChildAlignment::Left;

    /// Places the children now; the UI pass also calls it every frame before drawing.
    void Apply();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace engine::ui
