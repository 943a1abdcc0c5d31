#include "engine/ui/Selectable.h"

#include "engine/ui/UiSystem.h"

namespace engine::ui {

void Selectable::OnDestroy() {
    Ui().Forget(this);
}

}  // namespace engine::ui
