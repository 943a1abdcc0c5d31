/*
 * Counts, extracts and scales the characters of a text that are drawn, leaving out tags in angle
 * brackets. One walk over the bytes serves both counting and extraction, so character indices
 * agree with the rendered text.
 */
#include "engine/ui/TextLabel.h"

#include <algorithm>

namespace engine::ui {

namespace {
// Calls `fn(begin, length)` for every rendered UTF-8 character of `s`.
template <class Fn>
void ForEachRendered(const std::string& s, Fn fn) {
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            // Anything between the brackets counts as a tag, but an empty "<>" is drawn.
            const size_t close = s.find('>', i);
            // A lone '<' is drawn as it stands.
            if (close != std::string::npos && close > i + 1) {
                i = close + 1;
                continue;
            }
        }
        // The lead byte tells the length of the character. In "<b>Hé</b>" the calls are (3, 1) and
        // (4, 2), two characters in all.
        size_t len = 1;
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead >= 0xF0)
            len = 4;
        else if (lead >= 0xE0)
            len = 3;
        else if (lead >= 0xC0)
            len = 2;
        // A character cut off at the end of the string must not reach past it.
        len = std::min(len, s.size() - i);
        fn(i, len);
        i += len;
    }
}
}  // namespace

int TextLabel::characterCount() const {
    int n = 0;
    ForEachRendered(text, [&](size_t, size_t) { ++n; });
    return n;
}

std::string TextLabel::renderedText() const {
    std::string out;
    ForEachRendered(text, [&](size_t b, size_t len) { out.append(text, b, len); });
    return out;
}

glm::vec3 TextLabel::charScale(int index) const {
    if (index < 0 || index >= characterCount() || index >= static_cast<int>(charScales_.size()))
        return glm::vec3(1.0f);
    return charScales_[static_cast<size_t>(index)];
}

void TextLabel::SetCharScale(int index, glm::vec3 scale) {
    if (index < 0 || index >= characterCount())
        return;
    // The list grows only as far as the highest index set; gaps get scale 1.
    if (static_cast<size_t>(index) >= charScales_.size())
        charScales_.resize(static_cast<size_t>(index) + 1, glm::vec3(1.0f));
    charScales_[static_cast<size_t>(index)] = scale;
}

}  // namespace engine::ui
