#pragma once
// A fingerprint of the fight's state, one 64-bit hash per part, so that two runs of the same
// fight can be compared every few frames and a difference named by the part it is in. Only
// values the fight decides are read (never addresses); absent parts hash as absent.
#include <array>
#include <cstdint>
#include <string_view>

namespace game {

/// The parts, in the order a difference is reported.
enum class FightPart : uint8_t {
    Fighters,  // the player's and every enemy's position and rotation, and who is active
    Health,    // hit points of the player and the enemies, the knock-out
    Director,  // the enemy table and the attack loop's state
    Combat,    // the player's attack and counter state and its locked target
    Combo,     // combo, critical window, hit damage, the special and final-blow meters
    Time,      // time scale and the game and real clocks
    Random,    // the random stream's position
    Count
};

constexpr size_t kFightPartCount = static_cast<size_t>(FightPart::Count);
using FightHash = std::array<uint64_t, kFightPartCount>;

/// "fighters", "health", ...: the names recordings use.
std::string_view FightPartName(FightPart part);

/// The fight's state as it stands now.
FightHash HashFight();

}  // namespace game
