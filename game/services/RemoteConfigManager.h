#pragma once
// Holder of remote-tunable values; nothing fills or reads them yet.
#include "engine/core/Component.h"

#include <cstdint>
#include <string>

namespace game {

class RemoteConfigManager : public engine::Component {
public:
    struct userAttributes {
        bool expansionFlag = false;
    };
    struct appAttributes {
        int32_t level = 0;
        int32_t score = 0;
        std::string appVersion;
    };

    std::string assignmentId;
    int32_t enemyVolume = 0;
    float enemyHealth = 0.0f;
    float enemyDamage = 0.0f;
};

}  // namespace game
