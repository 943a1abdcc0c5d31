#pragma once
#include "engine/audio/AudioEngine.h"

#include <memory>

namespace engine::detail {

/// Null when no device can be opened.
std::unique_ptr<AudioBackend> OpenSdlMixer();

}  // namespace engine::detail
