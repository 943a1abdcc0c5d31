/*
 * Adds the cues that help a player read a fight: marks on enemies about to strike, floating damage
 * numbers, badges for running boosters, and the fading of props that hide the fighters from the
 * final-blow cameras. BuildFightCues creates each cue only if the objects it needs exist, so it
 * has to run after the arena, the cameras and the HUD are built. From then on the cues work on
 * their own in LateUpdate, reading the state the fight left that frame. Marks and numbers come
 * from pools of hidden objects that are reused, not destroyed.
 */
#include "game/scenes/FightCues.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterMover.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraTargetGroup.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenFit.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIView.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/player/CombatScript.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/ArenaContent.h"
#include "game/scenes/GameSceneRefs.h"
#include "game/scenes/HudContent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <utility>

namespace game {

namespace {

engine::Material* Glow(const std::string& name, glm::vec4 color) {
    // Unlit and without ink: a cue reads the same in every arena's light.
    engine::Material* m = engine::Material::Shared("cues/" + name);
    m->SetColor(color);
    // Emission is 60% of the colour at full alpha; the see-through part, such as the zone's 0.35,
    // stays in the base colour.
    m->SetColor(engine::Material::kEmissionColor, glm::vec4{glm::vec3(color) * 0.6f, 1.0f});
    m->SetFloat("_Unlit", 1.0f);
    m->SetFloat("_NoOutline", 1.0f);
    return m;
}

// A Shape that casts no shadow, so a cue leaves no dark patch on the floor or the fighters.
engine::MeshRenderer& Piece(engine::SceneObject& parent, const char* name,
                            engine::MeshPrimitive primitive, glm::vec3 position, glm::vec3 size,
                            engine::Material* material, glm::vec3 euler = glm::vec3{0.0f}) {
    engine::MeshRenderer& r = Shape(parent, name, primitive, position, size, material, euler);
    r.castShadows = false;
    return r;
}

constexpr float kRingRadius = 0.95f;
constexpr int kRingSegments = 14;
constexpr float kPointerAboveHead = 0.55f;

// An enemy without a mover counts as 1.8 tall. The pointer and the damage numbers both stand on
// this height.
float HeightOf(const EnemyScript& e) {
    const auto* mover = e.gameObject().GetComponent<engine::CharacterMover>();
    return mover ? mover->height : 1.8f;
}

}  // namespace

// --- AttackTelegraphs ---------------------------------------------------------------------

AttackTelegraphs::Mark& AttackTelegraphs::MarkAt(size_t i) {
    // The pool grows until mark `i` exists and never shrinks. Do not hold the returned reference
    // across another call, since growing the pool may move the marks; LateUpdate finishes with one
    // before asking for the next.
    while (marks_.size() <= i) {
        engine::SceneObject& root = engine::CreateObject("AttackTelegraph");
        Mark m;
        m.root = &root;
        engine::SceneObject& ring = root.CreateChild("Ring");
        m.ring = &ring.transform();
        // A danger zone under the feet (translucent) edged by a bright rim of short bars.
        Piece(ring, "Zone", engine::MeshPrimitive::Cylinder, {0.0f, 0.0f, 0.0f},
              {2.0f * kRingRadius, 0.004f, 2.0f * kRingRadius},
              Glow("zone", {1.0f, 0.15f, 0.05f, 0.35f}));
        engine::Material* rim = Glow("rim", {1.0f, 0.3f, 0.1f, 1.0f});
        // The side of a regular 14-sided figure around the ring, made 5% longer so neighbouring
        // bars overlap at the corners: 1.9 * sin(pi / 14) is about 0.423, and the bar comes to
        // about 0.444.
        const float bar = 2.0f * kRingRadius * std::sin(3.14159265f / kRingSegments) * 1.05f;
        for (int s = 0; s < kRingSegments; ++s) {
            // Bar `s` stands at this angle from +Z and is turned by the same angle, so its long
            // side runs along the ring: bar 0 sits at z = 0.95 and lies along X.
            const float a = 360.0f * static_cast<float>(s) / kRingSegments;
            const float r = glm::radians(a);
            Piece(ring, "Rim", engine::MeshPrimitive::Box,
                  {kRingRadius * std::sin(r), 0.01f, kRingRadius * std::cos(r)},
                  {bar, 0.03f, 0.13f}, rim, {0.0f, a, 0.0f});
        }
        // A pointer over the head, tip down, seen even when the ring is behind a body.
        engine::SceneObject& pointer = root.CreateChild("Pointer");
        m.pointer = &pointer.transform();
        Piece(pointer, "Tip", engine::MeshPrimitive::Cone, {0.0f, 0.0f, 0.0f},
              {0.42f, 0.55f, 0.42f}, Glow("pointer", {1.0f, 0.85f, 0.1f, 1.0f}),
              {180.0f, 0.0f, 0.0f});
        // A new mark stays hidden until LateUpdate has placed it, so it is not seen at the origin.
        root.SetActive(false);
        marks_.push_back(m);
    }
    return marks_[i];
}

void AttackTelegraphs::LateUpdate() {
    // Marks belong to no enemy for good: each frame the first `used` marks are dealt out in the
    // director's slot order, and the rest are hidden below. Without a director all of them are
    // hidden.
    size_t used = 0;
    if (director_) {
        // Pulses on real time: it keeps beating through the final blow's slow motion.
        const float t = static_cast<float>(engine::Time::unscaledTime);
        // Swings between 0.88 and 1.12, a little over two beats a second.
        const float pulse = 1.0f + 0.12f * std::sin(t * 14.0f);
        for (const EnemyStruct& slot : director_->allEnemies) {
            const EnemyScript* e = slot.enemyScript;
            if (!e || !e->isPreparingAttack || !e->IsAlive())
                continue;
            Mark& m = MarkAt(used++);
            m.on = e;
            const glm::vec3 p = e->transform().position();
            // The height is fixed and not taken from the enemy, so the ring stays at floor level
            // even if the enemy's own height changes.
            m.root->transform().SetPosition({p.x, 0.06f, p.z});
            m.ring->SetLocalScale(glm::vec3{pulse, 1.0f, pulse});
            // For a height of 1.8 the pointer bobs 0.08 either side of 2.35 above the root, and it
            // makes a full turn every two seconds.
            m.pointer->SetLocalPosition(
                {0.0f, HeightOf(*e) + kPointerAboveHead + 0.08f * std::sin(t * 8.0f), 0.0f});
            m.pointer->SetLocalRotation(engine::EulerToQuat({0.0f, t * 180.0f, 0.0f}));
            if (!m.root->activeSelf())
                m.root->SetActive(true);
        }
    }
    // Clearing `on` matters as much as hiding: a spare mark must not keep pointing at an enemy
    // that has stopped preparing.
    for (size_t i = used; i < marks_.size(); ++i) {
        marks_[i].on = nullptr;
        if (marks_[i].root->activeSelf())
            marks_[i].root->SetActive(false);
    }
}

// --- DamageNumbers ------------------------------------------------------------------------

namespace {
constexpr float kNumberFontSize = 64.0f;
constexpr float kNumberWorldScale = 0.013f;  // a 0.83 m tall glyph
// A critical number is drawn at font size 102.4 instead of 64.
constexpr float kCriticalScale = 1.6f;
constexpr float kRise = 0.9f;
const glm::vec4 kNormalColour{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kCriticalColour{1.0f, 0.78f, 0.1f, 1.0f};
}  // namespace

std::string DamageNumbers::Format(float damage) {
    // Rounding to tenths comes before the choice of format, so a value that rounds to a whole
    // number loses its decimal: 12.04 gives "12", 12.96 gives "13" and 7.25 gives "7.3".
    const float tenths = std::round(damage * 10.0f);
    char text[32];
    if (std::fmod(tenths, 10.0f) == 0.0f)
        std::snprintf(text, sizeof text, "%.0f", tenths / 10.0f);
    else
        std::snprintf(text, sizeof text, "%.1f", tenths / 10.0f);
    return text;
}

// Call once: the whole pool is made here and each label gets its screen twin on `layer`. `combat`
// may be null, and then no number appears; a null `hits` only means that no blow counts as
// critical.
void DamageNumbers::Init(CombatScript* combat, const HitManager* hits, engine::SceneObject& layer) {
    combat_ = combat;
    hits_ = hits;
    pins_ = gameObject().AddComponent<WorldLabelPins>();
    for (int i = 0; i < kPoolSize; ++i) {
        engine::SceneObject& o = engine::CreateObject("DamageNumber", &transform());
        auto* label = o.AddComponent<engine::ui::TextLabel>();
        label->font = "BebasNeue";
        label->fontSize = kNumberFontSize;
        // Pinned labels are drawn only while their object is active, so a resting number costs no
        // place on the screen.
        o.SetActive(false);
        pins_->Add(*label, layer);
        numbers_.push_back({&o, label});
    }
    // Runs before the enemies take the blow (after the critical decision, made before this
    // listener was added): the health before it is kept, and the number is made once the
    // blow has been applied. The player outlives the cues only at teardown: kept.
    if (combat_)
        Keep(combat_->OnHit.AddListener(
            [this](EnemyScript* target) {
                // The critical flag is copied along with the health, because the number is made
                // later, in LateUpdate, when the flag may already stand for another blow.
                if (target)
                    pending_.push_back(
                        {target, target->health, hits_ != nullptr && hits_->CriticalDamage});
            },
            CombatScript::kBeforeTheBlow));
}

void DamageNumbers::Start() {
    camera_ = engine::Camera::main();
}

// Needs a camera, which LateUpdate checks before calling.
void DamageNumbers::Spawn(const Pending& hit, float dealt) {
    // The slots are used in turn, so when all of them are busy the oldest number gives way to the
    // new one.
    Number& n = numbers_[static_cast<size_t>(spawned_ % kPoolSize)];
    // Side by side when blows come fast: a small sideways step for each new number.
    static constexpr float kSteps[] = {0.0f, 0.25f, -0.25f, 0.12f, -0.12f};
    // The steps repeat after five numbers: 0, 0.25, -0.25, 0.12, -0.12, then 0 again.
    const float side = kSteps[spawned_ % static_cast<int>(std::size(kSteps))];
    ++spawned_;
    const engine::Transform& t = hit.target->transform();
    // The step runs along the camera's right, so it reads as sideways from any view. The start
    // point is kept and not the enemy, so the number rises from where the blow landed even if the
    // body is thrown away.
    n.from = t.position() + glm::vec3{0.0f, HeightOf(*hit.target) + 0.15f, 0.0f} +
             camera_->right() * side;
    n.age = 0.0f;
    n.critical = hit.critical;
    n.label->text = Format(dealt);
    n.label->fontSize = kNumberFontSize * (hit.critical ? kCriticalScale : 1.0f);
    // Setting the whole colour also brings back the full alpha that the slot's last use faded out.
    // The scale is not set here: the ageing loop in LateUpdate sets it in the same call, before
    // the number is drawn.
    n.label->color = hit.critical ? kCriticalColour : kNormalColour;
    n.object->transform().SetPosition(n.from);
    n.object->SetActive(true);
}

void DamageNumbers::LateUpdate() {
    for (const Pending& hit : pending_) {
        // The damage shown is the health really lost, not what the blow intended: 30 before and 18
        // after shows 12. A blow that took nothing shows no number. The target has to exist until
        // this point.
        const float dealt = hit.healthBefore - hit.target->health;
        if (dealt > 0.0f && camera_)
            Spawn(hit, dealt);
    }
    // Cleared even when there was no camera, so old blows do not pile up and appear later.
    pending_.clear();
    // Scaled time, unlike the attack marks: the numbers slow down together with the fight.
    const float dt = engine::Time::deltaTime;
    for (Number& n : numbers_) {
        if (!n.object->activeSelf())
            continue;
        n.age += dt;
        const float f = n.age / kLifeSeconds;
        if (f >= 1.0f) {
            n.object->SetActive(false);
            continue;
        }
        // Pops in big, settles, rises with an ease out and fades over its second half.
        const float pop = f < 0.15f ? 1.0f + 0.6f * (1.0f - f / 0.15f) : 1.0f;
        // The rise is fast at first and slow at the end: halfway through its life a number has
        // covered 75% of the way, 0.675 of the 0.9.
        const float rise = 1.0f - (1.0f - f) * (1.0f - f);
        n.object->transform().SetPosition(n.from + glm::vec3{0.0f, kRise * rise, 0.0f});
        n.object->transform().SetLocalScale(glm::vec3{kNumberWorldScale * pop});
        // Full until half of the life, then straight down to nothing: at three quarters it is 0.5.
        n.label->color.a = f < 0.5f ? 1.0f : 1.0f - (f - 0.5f) / 0.5f;
    }
}

// --- BoosterBadges ------------------------------------------------------------------------

void BoosterBadges::LateUpdate() {
    // The managers are looked up each frame and may be null; their badges are then switched off. A
    // boost of 1 means no boost.
    const HitManager* hits = HitManager::Instance;
    const PlayerHealth* hp = PlayerHealth::Instance;
    const bool on[] = {hits && hits->DamageBoost > 1, hits && hits->DefenseBoost,
                       hp && hp->HealthBoost > 1};
    // The order has to match `on`: damage, defence, health.
    engine::SceneObject* badges[] = {damage, defence, health};
    const float t = static_cast<float>(engine::Time::unscaledTime);
    const float beat = 1.0f + 0.06f * std::sin(t * 5.0f);
    for (size_t i = 0; i < std::size(badges); ++i) {
        if (!badges[i])
            continue;
        // The active state is touched only when it changes, not on every frame.
        if (badges[i]->activeSelf() != on[i])
            badges[i]->SetActive(on[i]);
        if (on[i])
            badges[i]->transform().SetLocalScale(glm::vec3{beat, beat, 1.0f});
    }
}

// --- ClearShot ----------------------------------------------------------------------------

void ClearShot::Init(std::vector<ArenaPieces> arenas,
                     std::vector<const engine::CameraTargetGroup*> groups,
                     std::vector<const engine::SceneObject*> finalBlowCameras) {
    // The props of all arenas go into one flat list, with `arenas_` running parallel to it, and
    // each row keeps its arena's half-open range: arenas with 3 and 2 props give the rows 0 to 3
    // and 3 to 5.
    props_.clear();
    arenas_.clear();
    rows_.clear();
    for (const ArenaPieces& a : arenas) {
        // The row is made before its props are added, because the list's present size is where the
        // range begins.
        rows_.push_back({a.arena, props_.size(), props_.size() + a.props.size(), {}});
        for (engine::MeshRenderer* r : a.props) {
            props_.push_back(r);
            arenas_.push_back(a.arena);
        }
    }
    // Parentage is taken as correct now; LateUpdate checks it again only once the hierarchy
    // version has moved on.
    arenasCheckedAt_ = engine::SceneObject::hierarchyVersion();
    groups_ = std::move(groups);
    cameras_ = std::move(finalBlowCameras);
}

void ClearShot::Start() {
    camera_ = engine::Camera::main();
}

bool ClearShot::Blocks(const engine::MeshRenderer& r, glm::vec3 from, glm::vec3 to, float margin) {
    return BlocksAny(r, from, {to}, margin);
}

// A single test with a temporary shape. LateUpdate keeps its shapes between frames instead and
// calls the overload below.
bool ClearShot::BlocksAny(const engine::MeshRenderer& r, glm::vec3 from,
                          const std::vector<glm::vec3>& to, float margin) {
    Shape shape;
    Prepare(r, margin, shape);
    return BlocksAny(shape, from, to);
}

void ClearShot::Prepare(const engine::MeshRenderer& r, float margin, Shape& shape) {
    // In the shape's own space every primitive fits in a box: the unit cube, or two tall
    // for the capsule and the cylinder (a plane is 10 x 10, a quad has no depth).
    shape.world = r.worldMatrix();
    // The version tells LateUpdate whether the prop has moved since. The inverse is only marked as
    // stale, as many props never need it, and testedFor goes to 0, which no live count equals, so
    // the old answer is dropped.
    shape.version = r.worldVersion();
    shape.inverted = false;
    shape.testedFor = 0;
    const glm::mat4& world = shape.world;
    glm::vec3 half{0.5f};
    switch (r.mesh.primitive) {
        case engine::MeshPrimitive::Capsule:
        case engine::MeshPrimitive::Cylinder:
            half.y = 1.0f;
            break;
        case engine::MeshPrimitive::Plane:
            half = {5.0f, 0.01f, 5.0f};
            break;
        default:
            break;
    }
    float reach = 0.0f;
    for (int k = 0; k < 3; ++k) {
        // The margin is in world units, so it is divided by the shape's scale on this axis: at
        // scale 2 a margin of 0.2 adds 0.1. The lower limit avoids a division by zero on a shape
        // flattened to nothing.
        const float axis = glm::length(glm::vec3(world[k]));
        half[k] += margin / std::max(axis, 1e-4f);
        // Adding up the three half lengths gives a radius no corner can exceed, however the shape
        // is turned. It is generous: a plain unit cube gets 1.5 where its corners lie at 0.87.
        reach += axis * half[k];
    }
    shape.half = half;
    shape.reach = reach;
    shape.centre = glm::vec3(world[3]);
}

bool ClearShot::BlocksAny(Shape& shape, glm::vec3 from, const std::vector<glm::vec3>& to) {
    // Most props stand far from every line of sight: the ball tells so without the inverse.
    const glm::vec3 centre = shape.centre;
    const float reach = shape.reach;
    auto near = [&](glm::vec3 end) {
        const glm::vec3 d = end - from;
        // How far along the segment the point nearest to the centre lies, held between its ends.
        // The tiny lower limit covers a segment of no length.
        const float t =
            glm::clamp(glm::dot(centre - from, d) / std::max(glm::dot(d, d), 1e-12f), 0.0f, 1.0f);
        return glm::distance(from + d * t, centre) <= reach * 1.001f + 1e-4f;
    };
    // An empty list of ends also stops here and blocks nothing.
    if (std::none_of(to.begin(), to.end(), near))
        return false;
    if (!shape.inverted) {
        shape.inverse = glm::inverse(shape.world);
        shape.inverted = true;
    }
    const glm::mat4& inv = shape.inverse;
    const glm::vec3 half = shape.half;
    // Testing in the shape's own space turns a rotated box into an upright one, and the fractions
    // along the segment stay the same.
    const glm::vec3 a = glm::vec3(inv * glm::vec4(from, 1.0f));
    // Slabs: the part of the segment (0..1) inside each pair of faces.
    auto through = [&](glm::vec3 end) {
        const glm::vec3 b = glm::vec3(inv * glm::vec4(end, 1.0f));
        float enter = 0.0f;
        float leave = 1.0f;
        const glm::vec3 d = b - a;
        for (int k = 0; k < 3; ++k) {
            // A segment parallel to this pair of faces either runs between them, and the pair sets
            // no limit, or misses the box altogether.
            if (std::abs(d[k]) < 1e-6f) {
                if (a[k] < -half[k] || a[k] > half[k])
                    return false;
                continue;
            }
            // With a half size of 0.5 and a segment from -2 to 2, the faces are crossed at 0.375
            // and 0.625. A segment running the other way gives them in reverse, hence the swap.
            float t0 = (-half[k] - a[k]) / d[k];
            float t1 = (half[k] - a[k]) / d[k];
            if (t0 > t1)
                std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            // The spans inside the pairs of faces no longer overlap, so the segment passes the box
            // by. One that starts inside the box keeps `enter` at 0 and counts as blocked.
            if (enter > leave)
                return false;
        }
        return true;
    };
    return std::any_of(to.begin(), to.end(), through);
}

bool ClearShot::Active() const {
    for (const engine::SceneObject* c : cameras_)
        if (c && c->activeSelf())
            return true;
    return false;
}

void ClearShot::LateUpdate() {
    // Stays empty while no final-blow camera is on. The fading below still runs then, and that is
    // what brings the props back after the shot.
    std::vector<engine::MeshRenderer*> blocking;
    if (camera_ && Active()) {
        const glm::vec3 eye = camera_->position();
        std::vector<glm::vec3> aims;
        for (const engine::CameraTargetGroup* g : groups_)
            for (const engine::CameraTargetGroup::Target& m : g->targets)
                if (m.target && m.target->gameObject().activeInHierarchy()) {
                    // Feet and chest: a prop that hides either leaves the fighter half seen.
                    const glm::vec3 p = m.target->position();
                    aims.push_back(p + glm::vec3{0.0f, 0.4f, 0.0f});
                    aims.push_back(p + glm::vec3{0.0f, 1.3f, 0.0f});
                }
        // Every segment lies in the box around the eye and the aims: a prop whose ball
        // stays clear of that box, with room to spare for rounding, blocks none of them.
        glm::vec3 lo = eye;
        glm::vec3 hi = eye;
        for (const glm::vec3& p : aims) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        // The count is a stamp for this exact eye and set of aims. While nothing moves it stays
        // the same, and each prop's last answer is used again without a new test.
        if (aimsCount_ == 0 || eye != eye_ || aims != aims_) {
            eye_ = eye;
            aims_ = aims;
            ++aimsCount_;
        }
        // A new entry has version 0, which makes `look` prepare it the first time.
        shapes_.resize(props_.size());
        if (arenasCheckedAt_ != engine::SceneObject::hierarchyVersion()) {
            arenasCheckedAt_ = engine::SceneObject::hierarchyVersion();
            for (Row& row : rows_)
                for (size_t i = row.begin; i < row.end; ++i)
                    if (arenas_[i] && !props_[i]->transform().IsChildOf(&arenas_[i]->transform())) {
                        // A null arena marks a prop that has left its arena, so it is listed only
                        // once. It stays listed even if it goes back.
                        arenas_[i] = nullptr;
                        // Inserted in order, so these props are looked at in the same sequence as
                        // in a full pass.
                        row.movedOut.insert(
                            std::upper_bound(row.movedOut.begin(), row.movedOut.end(), i), i);
                    }
        }
        auto look = [&](size_t i) {
            engine::MeshRenderer* r = props_[i];
            if (!r->isActiveAndEnabled())
                return;
            Shape& shape = shapes_[i];
            // The shape is rebuilt only when the prop's world version has changed, which also
            // resets its last answer.
            if (shape.version == 0 || shape.version != r->worldVersion())
                Prepare(*r, kMargin, shape);
            if (shape.testedFor != aimsCount_) {
                // How far the centre lies outside the box on each axis, 0 when within it: for a
                // box from 0 to 4 and a centre at 6 the gap is 2. Only a prop whose ball reaches
                // the box goes on to the exact test.
                const glm::vec3 gap =
                    glm::max(glm::max(lo - shape.centre, shape.centre - hi), 0.0f);
                const float clear = shape.reach * 1.01f + 1e-3f;
                shape.blocks = glm::dot(gap, gap) <= clear * clear && BlocksAny(shape, eye, aims);
                shape.testedFor = aimsCount_;
            }
            if (shape.blocks)
                blocking.push_back(r);
        };
        // An inactive arena is passed over whole, apart from the props that were moved out of it
        // and may still be visible. A row without an arena is searched in full.
        for (const Row& row : rows_) {
            if (!row.arena || row.arena->activeInHierarchy()) {
                for (size_t i = row.begin; i < row.end; ++i)
                    look(i);
            } else {
                for (size_t i : row.movedOut)  // nothing under an inactive arena is drawn
                    look(i);
            }
        }
    }
    // A prop joins the list once, with its own alpha read before any fading. Adding it again
    // halfway would take the faded alpha for its own, and it would never return to full.
    for (engine::MeshRenderer* r : blocking)
        if (std::none_of(faded_.begin(), faded_.end(),
                         [r](const Faded& f) { return f.renderer == r; }))
            faded_.push_back({r, r->material()->color().a, 1.0f});
    // Real time: the final blow's slow motion would hold a prop half in the way.
    const float step = kFadePerSecond * engine::Time::unscaledDeltaTime;
    for (Faded& f : faded_) {
        const bool inTheWay =
            std::find(blocking.begin(), blocking.end(), f.renderer) != blocking.end();
        // One speed serves both ways, so a prop that is blocked again halfway carries on from its
        // present alpha without a jump.
        f.alpha = inTheWay ? std::max(kFadedAlpha, f.alpha - step) : std::min(1.0f, f.alpha + step);
        engine::Material* m = f.renderer->material();
        glm::vec4 c = m->color();
        c.a = f.base * f.alpha;  // back to its own alpha, and its ink, once clear
        m->SetColor(c);
    }
    // Removed only after the loop has written the final colour, so the prop leaves the list with
    // exactly its own alpha.
    std::erase_if(faded_, [](const Faded& f) { return f.alpha >= 1.0f; });
}

// --- building -----------------------------------------------------------------------------

namespace {

/// The `row`th badge: under the health sideways; upright, under the level bar and meters.
engine::SceneObject& Badge(engine::SceneObject& parent, const char* name, const char* caption,
                           glm::vec4 colour, int row) {
    engine::SceneObject& b = engine::ui::CreateElement(parent, name, {250.0f, 54.0f});
    engine::ui::RectTransform& r = engine::ui::RectOf(b);
    r.anchorMin = r.anchorMax = engine::ui::anchors::kTopLeft;
    auto* place = b.AddComponent<engine::ui::OrientedPosition>();
    // 54 of height and a gap of 8: the third badge (row 2) sits at -314 in landscape and -494 in
    // portrait.
    const float step = 62.0f * static_cast<float>(row);
    place->landscape = {180.0f, -190.0f - step};
    place->portrait = {180.0f, -370.0f - step};
    place->Apply();
    auto* face = b.AddComponent<engine::ui::Image>();
    face->color = colour;
    face->sprite = "rounded";
    // Taps go through the badge to whatever lies under it.
    face->raycastTarget = false;
    engine::SceneObject& text = engine::ui::CreateElement(b, "Caption", {250.0f, 54.0f});
    auto* label = text.AddComponent<engine::ui::TextLabel>();
    label->text = caption;
    label->font = "BebasNeue";
    label->fontSize = 40.0f;
    // Hidden until BoosterBadges finds its boost running.
    b.SetActive(false);
    return b;
}

/// Arena pieces tall enough to stand between the camera and a fighter: flat mats, paint
/// and the ground are left alone.
std::vector<ClearShot::ArenaPieces> ArenaProps(const EnemyManager& director) {
    std::vector<ClearShot::ArenaPieces> arenas;
    for (engine::SceneObject* arena : director.allArenas) {
        // This reference holds only while `arenas` does not grow, so the props are filled in
        // before the next arena is added.
        std::vector<engine::MeshRenderer*>& props = arenas.emplace_back().props;
        arenas.back().arena = arena;
        std::vector<engine::MeshRenderer*> shapes;
        arena->GetComponentsInChildren(shapes, true);
        for (engine::MeshRenderer* r : shapes) {
            // The length of the Y column is the piece's scale along its own Y axis; cylinders and
            // capsules are two units tall at scale 1, the others are taken as one.
            const glm::mat4 m = r->worldMatrix();
            const float tall = glm::length(glm::vec3(m[1])) *
                               (r->mesh.primitive == engine::MeshPrimitive::Cylinder ||
                                        r->mesh.primitive == engine::MeshPrimitive::Capsule
                                    ? 2.0f
                                    : 1.0f);
            // A cylinder of scale 0.1 centred at height 0.1 tops out at 0.2 and is left out; a box
            // 1 tall centred at 0.5 tops out at 1 and is kept. Heights are taken once, at build.
            const float top = glm::vec3(m[3]).y + 0.5f * tall;
            if (r->gameObject().name != "Ground" && top > 0.3f)
                props.push_back(r);
        }
    }
    return arenas;
}

}  // namespace

namespace {
// The see-through panels that cover a fight: pause, settings, the results of a win or a loss,
// the rating prompt, and the revive offer on the HUD.
void HideUnderTheViews(WorldLabelLayer& layer, engine::SceneObject& canvas,
                       engine::SceneObject* hud) {
    std::vector<engine::ui::UIView*> views;
    canvas.GetComponentsInChildren(views, true);
    // Both category and name must match those the views were built with. A view renamed in one
    // place only is passed over without a word, and the labels would read through it.
    const std::pair<std::string, std::string> covering[] = {{"Menu", "Pause"},
                                                            {"Menu", "Settings"},
                                                            {"Results", "LevelComplete"},
                                                            {"Results", "RateUs"}};
    for (const engine::ui::UIView* v : views)
        if (std::find(std::begin(covering), std::end(covering), std::pair{v->category, v->name}) !=
            std::end(covering))
            layer.CoveredBy(*v);
    // The revive offer is a plain container and not one of the views above, so it is looked up by
    // name under the HUD and passed over if absent.
    if (engine::SceneObject* offer = hud ? hud->FindInChildren(hud::kSaveMePanel) : nullptr)
        if (const auto* c = offer->GetComponent<engine::ui::UIContainer>())
            layer.CoveredBy(*c);
}
}  // namespace

void BuildFightCues(engine::Scene& scene, GameSceneRefs& refs) {
    engine::SceneObject& cues = scene.CreateObject("FightCues");
    if (refs.enemyManager)
        cues.AddComponent<AttackTelegraphs>()->Init(refs.enemyManager);

    // May be null, and then there are no badges and no revive offer to hide under.
    engine::SceneObject* hud = refs.canvas ? refs.canvas->FindInChildren("Hud") : nullptr;
    // The numbers are drawn on the label layer, so they lie beneath the HUD and vanish with the
    // other world labels while a view covers the fight.
    if (refs.worldLabels && refs.combat)
        scene.CreateObject("DamageNumbers")
            .AddComponent<DamageNumbers>()
            ->Init(refs.combat, refs.hitManager, refs.worldLabels->labels());
    if (refs.worldLabels && refs.canvas)
        HideUnderTheViews(*refs.worldLabels, *refs.canvas, hud);

    if (hud) {
        auto* badges = hud->AddComponent<BoosterBadges>();
        badges->damage =
            &Badge(*hud, "DamageBoostBadge", "2X DAMAGE", {0.9f, 0.3f, 0.15f, 0.9f}, 0);
        badges->defence =
            &Badge(*hud, "DefenceBoostBadge", "AUTO COUNTER", {0.2f, 0.5f, 0.95f, 0.9f}, 1);
        badges->health =
            &Badge(*hud, "HealthBoostBadge", "2X HEALTH", {0.2f, 0.75f, 0.3f, 0.9f}, 2);
    }

    // The props are gathered from the director's arenas at this moment, so those must be complete.
    // The two camera objects serve as the switch: props fade only while one of them is active.
    if (refs.enemyManager && refs.lastHitCamera && refs.camAfterLast)
        cues.AddComponent<ClearShot>()->Init(
            ArenaProps(*refs.enemyManager), {refs.lastHitTargetGroup, refs.playerTargetGroup},
            {refs.lastHitCamera, &refs.camAfterLast->gameObject()});
}

}  // namespace game
