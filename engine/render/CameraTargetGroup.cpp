/*
 * Turns a weighted list of transforms into one point and radius for a camera to follow and frame.
 * Awake enters the group in the camera system's list, which the system walks to call ForgetObject
 * when an object is destroyed. The destructor and OnDestroy both hand the group to Drop, so
 * teardown is covered by either route.
 */
#include "engine/render/CameraTargetGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/render/detail/CameraSystem.h"

#include <algorithm>

namespace engine {

CameraTargetGroup::~CameraTargetGroup() {
    detail::CameraSystem::Drop(detail::CameraSystem::Get().groups, this);
}

void CameraTargetGroup::Awake() {
    auto& sys = detail::CameraSystem::Get();
    sys.Join();
    // Awake may run again without listing the group twice.
    if (std::find(sys.groups.begin(), sys.groups.end(), this) == sys.groups.end())
        sys.groups.push_back(this);
}

void CameraTargetGroup::OnDestroy() {
    detail::CameraSystem::Drop(detail::CameraSystem::Get().groups, this);
}

void CameraTargetGroup::AddMember(Transform* t, float weight, float radius) {
    if (!t)
        return;
    const int i = FindMember(t);
    if (i >= 0) {
        targets[static_cast<size_t>(i)].weight = weight;
        targets[static_cast<size_t>(i)].radius = radius;
        return;
    }
    targets.push_back({t, weight, radius});
}

void CameraTargetGroup::RemoveMember(Transform* t) {
    std::erase_if(targets, [t](const Target& m) { return m.target == t; });
}

int CameraTargetGroup::FindMember(const Transform* t) const {
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].target == t)
            return static_cast<int>(i);
    return -1;
}

bool CameraTargetGroup::IsEmpty() const {
    for (const Target& m : targets)
        if (m.target && m.weight > 0.0f)
            return false;
    return true;
}

BoundingSphere CameraTargetGroup::Sphere() const {
    BoundingSphere s;
    float total = 0.0f;
    glm::vec3 sum{0.0f};
    for (const Target& m : targets) {
        if (!m.target || m.weight <= 0.0f)
            continue;
        sum += m.target->position() * m.weight;
        total += m.weight;
    }
    if (total <= 0.0f) {
        s.center = transform().position();
        return s;
    }
    s.center = sum / total;
    // The radius needs the finished centre, hence a second pass. With members at x = 0 (weight 1)
    // and x = 4 (weight 3), both of radius 1, the centre is x = 3 and the radius max(3 + 1, 1 + 1)
    // = 4.
    for (const Target& m : targets) {
        if (!m.target || m.weight <= 0.0f)
            continue;
        s.radius = std::max(s.radius, glm::length(m.target->position() - s.center) + m.radius);
    }
    return s;
}

void CameraTargetGroup::ForgetObject(const SceneObject& obj) {
    // Testing the hierarchy also drops members parented below the destroyed object.
    std::erase_if(targets, [&obj](const Target& m) {
        return m.target && m.target->IsChildOf(&obj.transform());
    });
}

}  // namespace engine
