/*
 * Keeps the list of force fields that ParticleSystem walks; Awake adds a field once, and OnDestroy
 * and the destructor both remove it.
 */
#include "engine/render/ParticleForceField.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<ParticleForceField*>& List() {
    // Never freed, so fields destroyed at exit still find it.
    static auto* list = new std::vector<ParticleForceField*>();
    return *list;
}
}  // namespace

ParticleForceField::~ParticleForceField() {
    std::erase(List(), this);
}

void ParticleForceField::Awake() {
    if (std::find(List().begin(), List().end(), this) == List().end())
        List().push_back(this);
}

void ParticleForceField::OnDestroy() {
    std::erase(List(), this);
}

const std::vector<ParticleForceField*>& ParticleForceField::All() {
    return List();
}

}  // namespace engine
