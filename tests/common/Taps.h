#pragma once
// A finger on the active scene's controls: taps a named button at its centre through the
// UI's pointer queue, only when the tap would land on it (not hidden, covered or fading).
#include "engine/ui/UiSystem.h"

namespace testing_support {

/// True when the tap was queued; it is handled in the next frame's input step.
inline bool TapButton(const char* name) {
    return engine::ui::Ui().TapIfReachable(name);
}

}  // namespace testing_support
