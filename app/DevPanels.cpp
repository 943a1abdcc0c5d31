/*
 * Draws four panels of the developer overlay with Dear ImGui: the enemy director's table, the
 * player's flags, the combo meters and the ads. Each panel is a plain function that looks up its
 * singletons through their Instance pointers on every draw, so it keeps no pointer between frames
 * and copes with a scene that lacks them. The ads panel acts on the game when a box is clicked,
 * while the others only read. RegisterGamePanels hands the functions to the overlay, and in a
 * build without RB_HAVE_IMGUI it is an empty function, so callers need no condition of their own.
 */
#include "app/DevPanels.h"

#include "engine/ads/AdsSdk.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DevOverlay.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/player/CombatScript.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"
#include "game/services/AdManager.h"
#include "game/services/NuvraAdsManager.h"

#if defined(RB_HAVE_IMGUI)
#include <imgui.h>
#endif

namespace app {

#if defined(RB_HAVE_IMGUI)

namespace {

const char* Flag(bool on) {
    return on ? "x" : ".";
}

void DirectorPanel() {
    game::EnemyManager* m = game::EnemyManager::Instance;
    if (!m) {
        ImGui::TextDisabled("no director in the scene");
        return;
    }
    ImGui::Text("AI %s  wait %.2f s  enemies %d  counter %d", m->stopAI ? "stopped" : "running",
                m->EnemyWaitTime, static_cast<int>(m->allEnemies.size()), m->Enemycounter);
    // The column count, the header names and the cells filled below must agree: number, free and
    // hp, then five flags in the order wait, prep, move, back, stun.
    if (ImGui::BeginTable("enemies", 8, ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit)) {
        for (const char* h : {"#", "free", "hp", "wait", "prep", "move", "back", "stun"})
            ImGui::TableSetupColumn(h);
        ImGui::TableHeadersRow();
        int i = 0;
        for (const game::EnemyStruct& slot : m->allEnemies) {
            const game::EnemyScript* e = slot.enemyScript;
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%d", i++);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(Flag(slot.enemyAvailability));
            // A slot without a script has only its first two cells filled; the next TableNextRow
            // starts a fresh row regardless.
            if (!e)
                continue;
            ImGui::TableNextColumn();
            ImGui::Text("%.1f", e->health);
            for (bool f :
                 {e->isWaiting, e->isPreparingAttack, e->isMoving, e->isRetreating, e->isStunned}) {
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(Flag(f));
            }
        }
        ImGui::EndTable();
    }
}

void PlayerPanel() {
    if (const game::CombatScript* c = game::CombatScript::Instance)
        ImGui::Text("attacking %s  countering %s  last hit %s  KO %s  attack #%d",
                    Flag(c->isAttackingEnemy), Flag(c->isCountering), Flag(c->LastHit), Flag(c->KO),
                    c->animationCount);
    else
        ImGui::TextDisabled("no player combat in the scene");
    if (const game::PlayerHealth* h = game::PlayerHealth::Instance)
        ImGui::Text("hit points %.1f / %.1f", h->HitPoints, h->MaxHitPoints);
}

void ComboPanel() {
    const game::HitManager* h = game::HitManager::Instance;
    if (!h) {
        ImGui::TextDisabled("no hit manager in the scene");
        return;
    }
    ImGui::Text("combo %d (best %d)  damage %.2f x%d", h->ComboCounter, h->MaxCombo, h->HitDamage,
                h->DamageBoost);
    ImGui::Text("critical window %s  critical %s  defence %s", Flag(h->CriticalTime),
                Flag(h->CriticalDamage), Flag(h->DefenseBoost));
    // The guard avoids dividing by zero before a fill target is set, and the meter then shows
    // empty. A negative width stretches the bar to the right edge.
    ImGui::ProgressBar(h->HitsToFill > 0 ? h->currentFill / h->HitsToFill : 0.0f, ImVec2(-1, 0),
                       "special meter");
}

// The ad network's banner and native ad, shown and hidden as a remote setting or the editor
// would, to see where they sit and what they cover.
void AdsPanel() {
    game::AdManager* ads = game::AdManager::Instance;
    game::NuvraAdsManager* net = game::NuvraAdsManager::Instance;
    if (!ads || !net) {
        ImGui::TextDisabled("no ad managers in the scene");
        return;
    }
    // The checkbox edits a local copy, so a click calls the toggle once and the next draw reads
    // the manager's real state again.
    bool banner = ads->BannerShowing;
    if (ImGui::Checkbox("banner", &banner))
        ads->ShowBanner();  // a toggle
    bool native = net->nativeAdView && net->nativeAdView->isVisible();
    if (ImGui::Checkbox("native ad", &native)) {
        // The view may not exist before the first tick of the box, so it is created here, ahead of
        // ShowNative.
        if (native && !net->nativeAdView)
            net->InitializeNativeAds();
        if (native)
            net->ShowNative();
        else
            net->HideNative();
    }
}

}  // namespace

void RegisterGamePanels() {
    engine::DevOverlay::AddPanel("Director", DirectorPanel);
    engine::DevOverlay::AddPanel("Player", PlayerPanel);
    engine::DevOverlay::AddPanel("Combo and meters", ComboPanel);
    engine::DevOverlay::AddPanel("Ads", AdsPanel);
}

#else

void RegisterGamePanels() {}

#endif

}  // namespace app
