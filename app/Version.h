#pragma once
// The game's version, as recordings and reports name it. Raise it with every release.
namespace app {

inline constexpr const char* kGameVersion = "1.0.0";

}  // namespace app
