/*
 * Defines the process-wide observer pointer, null until something sets it.
 */
#include "engine/core/InputObserver.h"

namespace engine {

InputObserver* InputObserver::current = nullptr;

}  // namespace engine
