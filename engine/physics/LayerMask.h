#pragma once
// Sets of the 32 physics layers (SceneObject::layer), one bit per layer.
#include <cstdint>

namespace engine {

constexpr int kLayerCount = 32;

struct LayerMask {
    uint32_t value = 0;

    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask Nothing() { return {0u}; }
    /// The set holding one layer; empty for a layer outside 0..31.
    static constexpr LayerMask Layer(int layer) {
        return {layer >= 0 && layer < kLayerCount ? 1u << layer : 0u};
    }
    constexpr bool Contains(int layer) const { return (value & Layer(layer).value) != 0; }
    constexpr LayerMask operator|(LayerMask other) const { return {value | other.value}; }
    constexpr LayerMask operator&(LayerMask other) const { return {value & other.value}; }
    constexpr LayerMask operator~() const { return {~value}; }
    constexpr bool operator==(const LayerMask&) const = default;
};

}  // namespace engine
