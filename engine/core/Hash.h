#pragma once
// FNV-1a, 64 bits: a fast fingerprint of bytes for cache keys and damage checks (not for
// anything an attacker chooses).
#include <cstddef>
#include <cstdint>

namespace engine {

constexpr uint64_t kFnvBasis = 1469598103934665603ull;

inline uint64_t Fnv1a(const void* data, size_t n, uint64_t h = kFnvBasis) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace engine
