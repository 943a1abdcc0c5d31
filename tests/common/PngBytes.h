#pragma once
// Byte-level PNG surgery for decoder tests: chunk checksums, big-endian words.
#include <cstdint>
#include <string>

namespace testing_support {

inline uint32_t Crc32(const std::string& bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

inline std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline uint32_t ReadBe32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = v << 8 | uint8_t(s[at + i]);
    return v;
}

/// Rewrites every chunk's checksum to match its bytes, as far as the chunk layout holds, so
/// a mutated file reaches the decoder's later stages instead of failing its first check.
inline std::string WithFixedCrcs(std::string png) {
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = ReadBe32(png, at);
        if (length > png.size() - at - 12)
            break;
        const std::string body = png.substr(at + 4, 4 + length);
        png.replace(at + 8 + length, 4, Be32(Crc32(body)));
        at += 12 + length;
    }
    return png;
}

}  // namespace testing_support
