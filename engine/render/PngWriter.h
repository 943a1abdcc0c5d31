#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Writes top-down RGBA rows as a PNG (alpha dropped, screenshots are opaque). False with
/// a log line when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine
