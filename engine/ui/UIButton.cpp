/*
 * Turns a pointer's press and release into clicks, and paints the pressed and disabled looks on
 * the button's image. ButtonFace polls the button in LateUpdate and tells its own colour writes
 * from those of others by comparing the image with written_.
 */
#include "engine/ui/UIButton.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

namespace engine::ui {

void UIButton::OnPointerDown(glm::vec2) {
    pressed_ = true;
}

void UIButton::OnPointerUp(glm::vec2, bool inside) {
    pressed_ = false;
    if (inside && interactable && isActiveAndEnabled())
        onClick.Invoke();
}

void ButtonFace::Start() {
    button_ = gameObject().GetComponent<UIButton>();
    image_ = gameObject().GetComponent<Image>();
    if (image_) {
        resting_ = image_->color;
        shadow_ = image_->shadow;
    }
}

void ButtonFace::LateUpdate() {
    if (!button_ || !image_)
        return;
    // written_ starts at -1, so the first update normally adopts the image's colour. Without the
    // comparison the shade would compound while pressed: 0.75, then 0.5625.
    if (image_->color != written_)
        resting_ = image_->color;
    const bool down = button_->pressed() && button_->interactable;
    const float shade = !button_->interactable ? kDisabled : down ? kPressed : 1.0f;
    written_ = {glm::vec3(resting_) * shade, resting_.a};
    image_->color = written_;
    image_->shadow = shadow_ && !down;
}

}  // namespace engine::ui
