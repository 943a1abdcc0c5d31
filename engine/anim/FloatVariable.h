#pragma once
// A shared float asset: several components read the same value (a flash duration, say), so
// changing it in one place changes it everywhere. Pooled by name for the process's life.
#include "engine/tween/AnimationCurve.h"

#include <string>

namespace engine {

class FloatVariable {
public:
    FloatVariable() = default;
    FloatVariable(std::string variableName, float value)
        : name(std::move(variableName)), Value(value) {}

    /// The named variable of the pool (0 on first use).
    static FloatVariable* Shared(const std::string& name);

    std::string name;
    float Value = 0.0f;

    /// The curve a component that eases by this variable starts with: keys (0, 0) and (1, 1)
    /// with flat tangents, 3t² − 2t³. Each call gives its own copy.
    static tween::AnimationCurve DefaultCurve() { return tween::AnimationCurve(); }
};

}  // namespace engine
