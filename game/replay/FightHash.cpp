/*
 * Condenses the state of a running fight into one 64-bit hash per part, so two runs can be
 * compared and the part that differs named. HashFight passes the live combat and enemy managers to
 * one helper per part, and each helper feeds chosen fields into a fresh Hasher. The order of the
 * fields is part of the result: moving, adding or dropping one changes the hashes. Missing objects
 * are tolerated.
 */
#include "game/replay/FightHash.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/player/CombatScript.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"

#include <glm/gtc/quaternion.hpp>

#include <cstring>
#include <string>
#include <type_traits>

namespace game {
namespace {

// FightPartName indexes this list by enum value, so the order must follow FightPart; the assertion
// below checks only the count.
constexpr std::string_view kNames[] = {"fighters", "health", "director", "combat",
                                       "combo",    "time",   "random"};
static_assert(std::size(kNames) == kFightPartCount, "one name per fight part");

/// FNV-1a over the bytes of plain values; floats by their bits, so -0 and 0 differ as
/// they would in the next frame's arithmetic.
class Hasher {
public:
    // Copies the raw bytes of a value, so padding inside a struct would be hashed too. The vector,
    // quaternion, string and bool overloads are not templates and therefore win over this one for
    // their types.
    template <class T>
    Hasher& Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes)
            hash_ = (hash_ ^ b) * 0x100000001b3ull;
        return *this;
    }
    Hasher& Add(bool value) { return Add(static_cast<uint8_t>(value ? 1 : 0)); }
    Hasher& Add(const std::string& text) {
        // The length goes in first so that neighbouring strings keep their border: "ab" then "c"
        // differs from "a" then "bc".
        Add(static_cast<uint64_t>(text.size()));
        for (char c : text)
            Add(c);
        return *this;
    }
    Hasher& Add(glm::vec3 v) { return Add(v.x).Add(v.y).Add(v.z); }
    // Components are named one by one, which keeps the result independent of how the quaternion is
    // laid out in memory.
    Hasher& Add(glm::quat q) { return Add(q.w).Add(q.x).Add(q.y).Add(q.z); }
    // Marks a missing object instead of skipping it, so an empty slot followed by an enemy hashes
    // differently from the enemy followed by an empty slot.
    Hasher& Absent() { return Add(static_cast<uint8_t>(0xA5)); }
    uint64_t value() const { return hash_; }

private:
    // The standard FNV-1a 64-bit starting value; a Hasher fed nothing returns it unchanged.
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Turns an enemy pointer into its slot number, because addresses can differ between runs that are
// otherwise equal. -1 means no director or no enemy, -2 an enemy that is not in the list.
int SlotOf(const EnemyManager* director, const EnemyScript* enemy) {
    if (!director || !enemy)
        return -1;
    for (size_t i = 0; i < director->allEnemies.size(); ++i)
        if (director->allEnemies[i].enemyScript == enemy)
            return static_cast<int>(i);
    return -2;
}

uint64_t Fighters(const CombatScript* combat, const EnemyManager* director) {
    Hasher h;
    if (combat)
        h.Add(combat->transform().position()).Add(combat->transform().rotation());
    else
        h.Absent();
    if (director) {
        for (const EnemyStruct& slot : director->allEnemies) {
            const EnemyScript* e = slot.enemyScript;
            if (!e) {
                h.Absent();
                continue;
            }
            // The active flag is hashed beside the pose, so an enemy switched off where it stood
            // still changes the result.
            h.Add(e->gameObject().activeInHierarchy())
                .Add(e->transform().position())
                .Add(e->transform().rotation());
        }
    }
    return h.value();
}

uint64_t Health(const CombatScript* combat, const EnemyManager* director) {
    Hasher h;
    if (const PlayerHealth* p = PlayerHealth::Instance)
        h.Add(p->HitPoints).Add(p->MaxHitPoints).Add(p->SaveMeCheck).Add(p->damageTaken());
    else
        h.Absent();
    // Without a combat script this counts as not knocked out.
    h.Add(combat && combat->KO);
    if (director) {
        for (const EnemyStruct& slot : director->allEnemies) {
            if (const EnemyScript* e = slot.enemyScript)
                h.Add(e->health).Add(e->totalHealth);
            else
                h.Absent();
        }
    }
    return h.value();
}

uint64_t Director(const EnemyManager* director) {
    Hasher h;
    if (!director)
        return h.Absent().value();
    h.Add(director->stopAI)
        .Add(director->index)
        .Add(director->Enemycounter)
        .Add(director->TotalEnemyOnstart)
        .Add(director->EnemyWaitTime)
        .Add(static_cast<uint64_t>(director->allEnemies.size()));
    for (const EnemyStruct& slot : director->allEnemies) {
        // Availability belongs to the slot, so it is hashed even when the slot has no enemy.
        h.Add(slot.enemyAvailability);
        if (const EnemyScript* e = slot.enemyScript)
            h.Add(e->isPreparingAttack)
                .Add(e->isMoving)
                .Add(e->isRetreating)
                .Add(e->isLockedTarget)
                .Add(e->isStunned)
                .Add(e->isWaiting)
                .Add(e->moveDirection);
        else
            h.Absent();
    }
    return h.value();
}

uint64_t Combat(const CombatScript* combat, const EnemyManager* director) {
    Hasher h;
    if (!combat)
        return h.Absent().value();
    return h.Add(combat->isAttackingEnemy)
        .Add(combat->isCountering)
        .Add(combat->LastHit)
        .Add(combat->animationCount)
        .Add(combat->attackCooldown)
        .Add(SlotOf(director, combat->lockedTarget))
        .Add(combat->lastTrigger())
        .value();
}

uint64_t Combo() {
    Hasher h;
    const HitManager* m = HitManager::Instance;
    if (!m)
        return h.Absent().value();
    h.Add(m->ComboCounter)
        .Add(m->MaxCombo)
        .Add(m->HitDamage)
        .Add(m->HitsToFill)
        .Add(m->currentFill)
        .Add(m->CriticalDamage)
        .Add(m->CriticalTime)
        .Add(m->ComboIncrement)
        .Add(m->DamageBoost)
        .Add(m->DefenseBoost);
    // The meter is optional, so its absence gets the marker.
    if (m->LastHitMeter)
        h.Add(m->LastHitMeter->fillAmount());
    else
        h.Absent();
    return h.value();
}

uint64_t Clocks() {
    using engine::Time;
    // Unscaled time and the frame count are included, so this part matches only when both runs
    // were stepped alike.
    return Hasher()
        .Add(Time::timeScale)
        .Add(Time::time)
        .Add(Time::unscaledTime)
        .Add(Time::frameCount)
        .value();
}

uint64_t RandomStream() {
    Hasher h;
    // The draw count goes in beside the state words, so an extra draw shows up here even before it
    // alters anything in the fight.
    h.Add(engine::Random::Draws());
    for (uint32_t word : engine::Random::State())
        h.Add(word);
    return h.value();
}

}  // namespace

std::string_view FightPartName(FightPart part) {
    const size_t i = static_cast<size_t>(part);
    // A value outside the enum gives "?" instead of reading past the list.
    return i < kFightPartCount ? kNames[i] : std::string_view("?");
}

FightHash HashFight() {
    const CombatScript* combat = CombatScript::Instance;
    const EnemyManager* director = EnemyManager::Instance;
    FightHash out{};
    // Results are placed by enum value, the same index FightPartName uses. As no Hasher is shared,
    // a difference in one part does not spread to the others.
    out[static_cast<size_t>(FightPart::Fighters)] = Fighters(combat, director);
    out[static_cast<size_t>(FightPart::Health)] = Health(combat, director);
    out[static_cast<size_t>(FightPart::Director)] = Director(director);
    out[static_cast<size_t>(FightPart::Combat)] = Combat(combat, director);
    out[static_cast<size_t>(FightPart::Combo)] = Combo();
    out[static_cast<size_t>(FightPart::Time)] = Clocks();
    out[static_cast<size_t>(FightPart::Random)] = RandomStream();
    return out;
}

}  // namespace game
