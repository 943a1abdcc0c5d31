#pragma once
// The analytics and remote-value façade that game code reports to. Reports go to the local
// backend (the engine log with --log, analytics.jsonl with --analytics-log) and nowhere else;
// the remote configuration is never ready and every value is its default.
#include "engine/core/Component.h"

#include <cstdint>
#include <functional>
#include <string>

namespace game {

class AnalyticsManager : public engine::Component {
public:
    static AnalyticsManager* Instance;

    /// The level being played, stamped on every report; set by the scene (0 when unset).
    std::function<int32_t()> currentLevel;

    void Awake() override;
    void OnDestroy() override;

    void CustomEvent(const std::string& EventName);
    void CustomEvent(const std::string& EventName, const std::string& placement);
    void StartLevel(int32_t LevelIndex);
    void CompleteLevel(int32_t LevelIndex);
    void FailedLevel(int32_t LevelIndex);
    bool IsConfigReady() const;
    std::string GetValue(const std::string& key, const std::string& defaultValue) const;

private:
    int32_t Level() const;
};

}  // namespace game
