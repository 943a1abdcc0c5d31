#pragma once
// Pictures from outside the game (downloaded icons and their cached copies) are decoded here
// and nowhere else: PNG only, on libspng, with a size cap, a byte cap and every chunk's CRC
// checked, so a hostile file costs at most a refused decode.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// RGBA8 rows, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

struct PictureLimits {
    int maxWidth = 512;
    int maxHeight = 512;
    size_t maxBytes = 1024 * 1024;  // of the encoded file
};

/// Decodes PNG `bytes`. False, with one line in `error` and `out` untouched, for anything else:
/// another format, a truncated or damaged file, a size over the limits.
bool DecodePng(std::string_view bytes, const PictureLimits& limits, Picture& out,
               std::string& error);
/// Encodes `picture` as an RGBA PNG into `out`. False, with the reason, when it cannot.
bool EncodePng(const Picture& picture, std::string& out, std::string& error);

}  // namespace engine
