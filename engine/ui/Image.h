#pragma once
#include "engine/ui/Graphic.h"

#include <string>

namespace engine::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    Image() { kind_ = Kind::Image; }

    /// Name of the sprite in the texture atlas; empty draws a plain rectangle of `color`.
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;
    /// A soft shadow under the image, as under a raised button or panel.
    bool shadow = false;

    /// The drawn share of a filled image, always within 0..1.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine::ui
