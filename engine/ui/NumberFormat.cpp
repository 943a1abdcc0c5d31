#include "engine/ui/NumberFormat.h"

#include "engine/core/Assert.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#if defined(__EMSCRIPTEN__)
#include <fmt/format.h>
#endif

namespace engine::ui {

namespace {

#if defined(__EMSCRIPTEN__)
// The browser build's libc++ has no floating-point to_chars. fmt gives the same shortest
// digits that read back as `value`; they are laid out here as to_chars would.
std::string ShortestFloat(float value, bool fixed) {
    const std::string plain = fmt::format("{}", std::fabs(value));
    const size_t e = plain.find('e');
    const std::string mantissa = plain.substr(0, e);
    int point = static_cast<int>(std::min(mantissa.find('.'), mantissa.size()));
    if (e != std::string::npos)
        point += std::stoi(plain.substr(e + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.front() == '0') {
        digits.erase(0, 1);
        --point;
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int n = static_cast<int>(digits.size());
    std::string out = std::signbit(value) ? "-" : "";
    if (fixed) {
        if (point <= 0)
            out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
        else if (point >= n)
            // A whole number: its exact digits, as long as the shortest and closer still.
            out += fmt::format("{:.0f}", std::fabs(value));
        else
            out += digits.substr(0, point) + "." + digits.substr(point);
        return out;
    }
    const int exponent = point - 1;
    out += digits.substr(0, 1);
    if (n > 1)
        out += "." + digits.substr(1);
    return out + fmt::format("e{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
}
#endif

// The patterns the game passes. Adding one here is all a new pattern needs, as long as it
// is literals around [0#]+ with an optional '.' and [0#]+.
constexpr std::array<std::string_view, 2> kKnownPatterns = {"0#", "X#.00"};

struct Pattern {
    std::string_view prefix, suffix;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

bool IsDigitChar(char c) {
    return c == '0' || c == '#';
}

bool Parse(std::string_view s, Pattern& p) {
    size_t i = 0;
    while (i < s.size() && !IsDigitChar(s[i]) && s[i] != '.')
        ++i;
    p.prefix = s.substr(0, i);
    const size_t intBegin = i;
    // Every placeholder from the leftmost '0' to the point is written: "0#" gives at least
    // two digits, "#0" one, "#" none.
    int fromFirstZero = -1;
    while (i < s.size() && IsDigitChar(s[i])) {
        if (s[i] == '0' && fromFirstZero < 0)
            fromFirstZero = 0;
        if (fromFirstZero >= 0)
            ++fromFirstZero;
        ++i;
    }
    p.minIntDigits = std::max(fromFirstZero, 0);
    if (i == intBegin)
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        bool sawHash = false;
        while (i < s.size() && IsDigitChar(s[i])) {
            if (s[i] == '0') {
                if (sawHash)
                    return false;
                ++p.minDecimals;
            } else {
                sawHash = true;
            }
            ++p.maxDecimals;
            ++i;
        }
    }
    p.suffix = s.substr(i);
    for (char c : p.suffix)
        if (IsDigitChar(c) || c == '.')
            return false;
    return true;
}

std::string NonFinite(double v) {
    if (std::isnan(v))
        return "NaN";
    return v < 0 ? "-Infinity" : "Infinity";
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern) {
    Pattern p;
    bool known = false;
    for (std::string_view k : kKnownPatterns)
        known = known || k == pattern;
    RB_ASSERT(known, "FormatNumber: unknown numeric pattern");
    if (!known || !Parse(pattern, p))
        return FormatGeneral(static_cast<float>(value));
    if (!std::isfinite(value))
        return NonFinite(value);

    // Round half away from zero at the last decimal, then split into digits.
    const double scale = std::pow(10.0, p.maxDecimals);
    const double rounded = std::round(std::fabs(value) * scale);
    if (!std::isfinite(rounded)) {  // too large for the decimals asked: general form
        char big[64];
        std::snprintf(big, sizeof big, "%s%.7G", std::string(p.prefix).c_str(), value);
        return big;
    }
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", rounded);
    std::string digits = buf;
    if (static_cast<int>(digits.size()) <= p.maxDecimals)
        digits.insert(0, static_cast<size_t>(p.maxDecimals) + 1 - digits.size(), '0');
    std::string intPart = digits.substr(0, digits.size() - static_cast<size_t>(p.maxDecimals));
    std::string frac = digits.substr(intPart.size());
    while (static_cast<int>(frac.size()) > p.minDecimals && frac.back() == '0')
        frac.pop_back();
    // Leading zeros only as far as the pattern asks.
    size_t firstSig = intPart.find_first_not_of('0');
    if (firstSig == std::string::npos)
        firstSig = intPart.size();
    intPart = intPart.substr(firstSig);
    if (static_cast<int>(intPart.size()) < p.minIntDigits)
        intPart.insert(0, static_cast<size_t>(p.minIntDigits) - intPart.size(), '0');

    const bool isZero = rounded == 0.0;
    std::string out;
    if (value < 0 && !isZero)  // a value that rounds to zero shows no sign
        out += '-';
    out += p.prefix;
    out += intPart;
    if (!frac.empty()) {
        out += '.';
        out += frac;
    }
    out += p.suffix;
    return out;
}

std::string FormatInt(int64_t value) {
    return std::to_string(value);
}

std::string FormatGeneral(float value) {
    if (!std::isfinite(value))
        return NonFinite(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
    std::string s = buf;
    if (s == "-0")
        s = "0";
    return s;
}

std::string FormatFloat(float value) {
    if (!std::isfinite(value))
        return NonFinite(value);
    if (value == 0.0f)
        return "0";
    char buf[64];
    const float mag = std::fabs(value);
    // Fixed notation for ordinary magnitudes, scientific with "E" beyond them.
    const bool fixed = mag >= 1e-5f && mag < 1e15f;
#if defined(__EMSCRIPTEN__)
    (void)buf;
    std::string s = ShortestFloat(value, fixed);
#else
    auto res = std::to_chars(buf, buf + sizeof buf, value,
                             fixed ? std::chars_format::fixed : std::chars_format::scientific);
    std::string s(buf, res.ptr);
#endif
    for (char& c : s)
        if (c == 'e')
            c = 'E';
    return s;
}

}  // namespace engine::ui
