#pragma once
// The loading screen's background pictures, painted in code: two fighters squaring up in
// a ring at dusk, on a night street, on a beach and over a lava pit.
#include <string>
#include <vector>

namespace game::content {

/// Paints every picture (once per process) and returns their pooled texture names, which
/// an image takes as its sprite.
const std::vector<std::string>& LoadingPictures();

}  // namespace game::content
