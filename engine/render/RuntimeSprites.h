#pragma once
// Sprites made while the game runs (downloaded icons). A UI image whose sprite names one
// draws that picture; any other name keeps its built-in look.
#include <string>

namespace engine {

class Texture;
struct Picture;

namespace runtime_sprites {

/// Makes or replaces the sprite `name` from `picture`.
void Set(const std::string& name, const Picture& picture);
/// Forgets the sprite; images that name it draw their plain look again.
void Remove(const std::string& name);
bool Has(const std::string& name);
/// The sprite's picture, null when there is none. The texture lives as long as the process
/// (a removed sprite's is emptied and reused), so the renderer may key its uploads on it.
const Texture* Find(const std::string& name);

}  // namespace runtime_sprites
}  // namespace engine
