#pragma once

namespace game {

/// A float shared between components through one asset, edited in one place.
struct FloatVariable {
    float Value = 0.0f;
};

}  // namespace game
