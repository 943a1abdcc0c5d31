/*
 * Keeps a process-wide table of named pictures, each in a Texture that is made on the first Set
 * and reused by later ones. Remove only marks an entry absent, and Find and Has then treat it as
 * missing.
 */
#include "engine/render/RuntimeSprites.h"

#include "engine/render/Picture.h"
#include "engine/render/Texture.h"

#include <memory>
#include <unordered_map>

namespace engine::runtime_sprites {
namespace {

struct Entry {
    std::unique_ptr<Texture> texture;
    bool present = false;
};

std::unordered_map<std::string, Entry>& Table() {
    // Allocated once and not freed, so the textures are not destroyed during static teardown at
    // exit.
    static auto* table = new std::unordered_map<std::string, Entry>();
    return *table;
}

}  // namespace

void Set(const std::string& name, const Picture& picture) {
    Entry& e = Table()[name];
    if (!e.texture)
        e.texture = std::make_unique<Texture>(name, 1, 1);
    e.texture->Resize(picture.width, picture.height);
    e.texture->SetPixels(picture.rgba);
    e.present = true;
}

void Remove(const std::string& name) {
    auto it = Table().find(name);
    if (it == Table().end() || !it->second.present)
        return;
    // Shrinking releases the picture's size but keeps the Texture object, so pointers handed out
    // by Find stay valid.
    it->second.texture->Resize(1, 1);
    it->second.present = false;
}

bool Has(const std::string& name) {
    return Find(name) != nullptr;
}

const Texture* Find(const std::string& name) {
    if (name.empty())
        return nullptr;
    auto it = Table().find(name);
    return it != Table().end() && it->second.present ? it->second.texture.get() : nullptr;
}

}  // namespace engine::runtime_sprites
