#pragma once
// A text label. Markup tags (<b>, <color=#fff>, …) are not rendered characters, so the
// per-character scales follow the rendered characters, not the bytes of `text`.
#include "engine/ui/Graphic.h"

#include <string>
#include <vector>

namespace engine::ui {

enum class TextAlignment { Left, Center, Right };

class TextLabel : public Graphic {
public:
    TextLabel() {
        raycastTarget = false;
        kind_ = Kind::Text;
    }

    std::string text;
    std::string font = "Lato";
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::Center;

    /// Characters drawn: code points of `text` outside markup tags.
    int characterCount() const;
    /// The rendered characters, tags removed.
    std::string renderedText() const;
    /// Scale of rendered character `index` (1 when never set or out of range).
    glm::vec3 charScale(int index) const;
    /// Ignored for an index outside the rendered characters.
    void SetCharScale(int index, glm::vec3 scale);

private:
    std::vector<glm::vec3> charScales_;
};

}  // namespace engine::ui
