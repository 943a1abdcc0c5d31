#pragma once
// The analytics and remote-value façade that game code reports to. No backend sits behind it:
// reports are dropped, the remote configuration is never ready, every value is its default.
#include "engine/core/Component.h"

#include <cstdint>
#include <string>

namespace game {

class AnalyticsManager : public engine::Component {
public:
    static AnalyticsManager* Instance;

    void Awake() override;
    void OnDestroy() override;

    void CustomEvent(const std::string& EventName);
    void CustomEvent(const std::string& EventName, const std::string& placement);
    void StartLevel(int32_t LevelIndex);
    void CompleteLevel(int32_t LevelIndex);
    void FailedLevel(int32_t LevelIndex);
    bool IsConfigReady() const;
    std::string GetValue(const std::string& key, const std::string& defaultValue) const;
};

}  // namespace game
