#pragma once
// For a test about the game scene itself rather than the shipped campaign: while the guard
// lives, game scenes are built from the built-in editor data (the four-level roster, one
// arena per level, every kind of enemy alike), which retuning the campaign leaves alone.
#include "game/scenes/GameConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

class BuiltInConfig {
public:
    BuiltInConfig() { game::GameConfig::SetCurrent(game::GameConfig{}); }
    ~BuiltInConfig() { game::GameConfig::SetCurrent(Shipped()); }
    BuiltInConfig(const BuiltInConfig&) = delete;
    BuiltInConfig& operator=(const BuiltInConfig&) = delete;

    static game::GameConfig Shipped() {
        game::GameConfig shipped;
        std::string error;
        EXPECT_TRUE(game::GameConfig::Load("", shipped, error)) << error;
        return shipped;
    }
};

}  // namespace testing_support
