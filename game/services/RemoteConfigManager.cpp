#include "game/services/RemoteConfigManager.h"

// Deliberately empty: the component does nothing when created.
