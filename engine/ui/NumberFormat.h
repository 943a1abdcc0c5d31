#pragma once
// Number texts as the game's labels show them.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::ui {

/// A custom numeric pattern: "0#" (whole number, at least two digits: 5 → "05", -3 → "-03")
/// or "X#.00" (literal X, two decimals: 1.2 → "X1.20"). '0' is a digit always written, '#'
/// one written only when significant; halves round away from zero. Any other pattern is a
/// programming error: it fails in debug builds and falls back to FormatGeneral.
std::string FormatNumber(double value, std::string_view pattern);
/// Plain decimal integer: no grouping, no leading zeros.
std::string FormatInt(int64_t value);
/// General form, 7 significant digits: 50 → "50", 1000 → "1000", 0.55 → "0.55",
/// 12345678 → "1.234568E+07".
std::string FormatGeneral(float value);
/// Default float text: the shortest form that reads back as the same float.
std::string FormatFloat(float value);

}  // namespace engine::ui
