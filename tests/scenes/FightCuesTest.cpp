/*
 * Builds the real game scene and drives fights by hand to check what the player sees: wind-up
 * marks, damage numbers, booster badges, labels pinned to the screen and the fading of props that
 * block the final-blow camera. The fight tests call Fight() to save a level, build the scene and
 * fetch the director and the player's combat script, then change game state directly and read the
 * cue's own lists. The geometry and label tests load small scenes instead. Cues react when frames
 * run, so a change is followed by Frames() or Seconds() before its effect is read.
 */
#include "game/scenes/FightCues.h"

#include "common/BuiltInConfig.h"
#include "common/SceneFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraTargetGroup.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/foundation/SaveSystem.h"
#include "game/player/CombatScript.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/ArenaContent.h"
#include "game/scenes/GameScene.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class FightCuesTest : public testing_support::SceneFixture {
    testing_support::BuiltInConfig builtIn;  // the street shown at level 1
protected:
    game::EnemyManager* director = nullptr;
    game::CombatScript* combat = nullptr;
    // Brings the fixture to a running fight at `level`. The level is saved before the scene is
    // built so that the scene finds it, and the singletons are read only after a frame has run. An
    // ASSERT that fails in here leaves this helper, not the calling test.
    void Fight(int level) {
        game::SaveSystem::Save("Level", level);
        LoadScene([](engine::Scene& s) { game::BuildGameScene(s); });
        Frames(1);
        director = game::EnemyManager::Instance;
        ASSERT_NE(director, nullptr);
        director->StartAI();
        game::PlayerHealth::Instance->PlayerHealthOnStart();
        Frames(2);
        combat = game::CombatScript::Instance;
        ASSERT_NE(combat, nullptr);
    }
    template <class T>
    T* Find() {
        return engine::Engine::Get().FindObjectOfType<T>();
    }
};

TEST_F(FightCuesTest, TheEnemyWindingUpCarriesTheMarkUntilItsStrike) {
    Fight(2);
    auto* telegraphs = Find<game::AttackTelegraphs>();
    ASSERT_NE(telegraphs, nullptr);
    auto shownOn = [&] {
        std::vector<const game::EnemyScript*> on;
        for (const game::AttackTelegraphs::Mark& m : telegraphs->marks())
            if (m.root->activeInHierarchy())
                on.push_back(m.on);
        return on;
    };
    EXPECT_TRUE(shownOn().empty());
    // The director hands out turns; every frame the marks stand on exactly the enemies in
    // their wind-up, under their feet, with the pointer over their heads.
    int windUpFrames = 0;
    int afterFrames = 0;
    bool seen = false;
    // Runs for up to 900 frames, or 15 seconds at 60 frames a second, and stops early once 30
    // frames without a wind-up have followed the first one.
    for (int f = 0; f < 60 * 15 && afterFrames < 30; ++f) {
        Frames(1);
        std::vector<const game::EnemyScript*> winding;
        for (const game::EnemyStruct& s : director->allEnemies)
            if (s.enemyScript->isPreparingAttack && s.enemyScript->IsAlive())
                winding.push_back(s.enemyScript);
        // Vectors are compared in order, so the marks must also come in the order in which the
        // enemies stand in allEnemies.
        EXPECT_EQ(shownOn(), winding);
        for (const game::AttackTelegraphs::Mark& m : telegraphs->marks()) {
            if (!m.root->activeInHierarchy())
                continue;
            const glm::vec3 feet = m.on->transform().position();
            const glm::vec3 ring = m.ring->position();
            EXPECT_NEAR(ring.x, feet.x, 1e-3f);
            EXPECT_NEAR(ring.z, feet.z, 1e-3f);
            EXPECT_LT(std::abs(ring.y - feet.y), 0.2f);
            EXPECT_GT(m.pointer->position().y, feet.y + 1.8f);
        }
        if (!winding.empty()) {
            seen = true;
            ++windUpFrames;
        } else if (seen) {
            // Not reset when another wind-up begins, so the 30 quiet frames may be spread over
            // several gaps.
            ++afterFrames;
        }
    }
    EXPECT_GT(windUpFrames, 10);
    EXPECT_EQ(afterFrames, 30) << "the wind-up never ended";
}

TEST_F(FightCuesTest, ABlowPopsItsDamageOverTheTargetAndACriticalOneShowsBigger) {
    // One decimal is kept, and dropped when it is zero: 0.96 rounds to 1.0 and reads "1", while
    // 12.34 reads "12.3".
    EXPECT_EQ(game::DamageNumbers::Format(1.0f), "1");
    EXPECT_EQ(game::DamageNumbers::Format(2.5f), "2.5");
    EXPECT_EQ(game::DamageNumbers::Format(0.96f), "1");
    EXPECT_EQ(game::DamageNumbers::Format(12.34f), "12.3");

    Fight(1);
    auto* numbers = Find<game::DamageNumbers>();
    ASSERT_NE(numbers, nullptr);
    auto* pins = numbers->gameObject().GetComponent<game::WorldLabelPins>();
    ASSERT_NE(pins, nullptr);
    const engine::Camera* camera = engine::Camera::main();
    struct Shown {
        std::string text;
        float fontSize;
        glm::vec2 at;
    };
    // Copies what is on the screen, in the order of pins(). The checks below depend on the older
    // number coming first.
    auto shown = [&] {
        std::vector<Shown> out;
        for (const game::WorldLabelPins::Pin& pin : pins->pins())
            if (pin.screen->isActiveAndEnabled())
                out.push_back({pin.screen->text, pin.screen->fontSize, pin.rect->anchorMin});
        return out;
    };
    EXPECT_TRUE(shown().empty());

    game::EnemyScript* target = director->allEnemies[0].enemyScript;
    // Enough health that neither of the next two numbers is cut down to what is left, as the final
    // one is below.
    target->health = target->totalHealth = 50.0f;
    const float damage = game::HitManager::Instance->HitDamage;
    combat->OnHit.Invoke(target);
    Frames(1);
    std::vector<Shown> now = shown();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].text, game::DamageNumbers::Format(damage));
    // Over the target on the screen.
    const glm::vec3 v = camera->WorldToViewportPoint(target->transform().position());
    EXPECT_NEAR(now[0].at.x, v.x, 0.05f);
    EXPECT_GT(now[0].at.y, v.y);
    EXPECT_LT(now[0].at.y, v.y + 0.3f);
    const float normalSize = now[0].fontSize;

    game::HitManager::Instance->CriticalTime = true;  // the blow lands in the critical window
    combat->OnHit.Invoke(target);
    Frames(1);
    now = shown();
    // A blow in the critical window counts double, and the first number is still up one frame
    // later, so both are listed.
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[1].text, game::DamageNumbers::Format(2.0f * damage));
    EXPECT_GT(now[1].fontSize, 1.4f * normalSize);
    EXPECT_GT(now[0].at.y, now[1].at.y) << "the older number has risen above";

    // They fade and are gone within the second.
    Seconds(0.6f);
    for (const game::DamageNumbers::Number& n : numbers->numbers())
        if (n.object->activeSelf()) {
            EXPECT_LT(n.label->color.a, 0.7f);
        }
    // Together with the 0.6 seconds above this makes 1.1 since the second blow, past the life of
    // both numbers.
    Seconds(0.5f);
    EXPECT_TRUE(shown().empty());

    // The final blow takes what is left, and says so.
    target->health = 7.0f;
    // LastHit makes the blow final, so the number shows the 7 health left and not HitDamage.
    combat->LastHit = true;
    combat->OnHit.Invoke(target);
    Frames(1);
    now = shown();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].text, "7");
}

TEST_F(FightCuesTest, EachBoosterTakenShowsItsBadgeForTheFight) {
    Fight(1);
    auto* badges = Find<game::BoosterBadges>();
    ASSERT_NE(badges, nullptr);
    auto on = [&] {
        return std::vector<bool>{badges->damage->activeSelf(), badges->defence->activeSelf(),
                                 badges->health->activeSelf()};
    };
    EXPECT_EQ(on(), (std::vector<bool>{false, false, false}));
    // One booster is set alone first, to show that its badge does not bring the others with it.
    game::HitManager::Instance->DamageBoost = 2;
    Frames(1);
    EXPECT_EQ(on(), (std::vector<bool>{true, false, false}));
    game::HitManager::Instance->DefenseBoost = true;
    game::PlayerHealth::Instance->HealthBoost = 2;
    Frames(1);
    EXPECT_EQ(on(), (std::vector<bool>{true, true, true}));
    // On the screen, apart, and never in the way of a tap.
    std::vector<engine::ui::Rect> rects;
    // Each badge is compared with those already collected. They must be apart vertically: sharing
    // a height range fails even when they lie side by side. Touching edges pass.
    for (engine::SceneObject* b : {badges->damage, badges->defence, badges->health}) {
        const engine::ui::Rect r = engine::ui::RectOf(*b).worldRect();
        EXPECT_GE(r.min.x, 0.0f);
        EXPECT_GE(r.min.y, 0.0f);
        for (const engine::ui::Rect& o : rects)
            EXPECT_TRUE(r.max.y <= o.min.y || r.min.y >= o.max.y);
        rects.push_back(r);
    }
}

TEST_F(FightCuesTest, SegmentsThroughAShapeAreBlockedAndOthersAreNot) {
    LoadScene([](engine::Scene&) {});
    engine::SceneObject& o = engine::CreateObject("Prop");
    // With its centre here, the box of size 1, 2, 1 reaches from 0 to 2 in y and from 4.5 to 5.5
    // in z, so a line at y 2.5 clears it and a segment ending at z 4 stops half a unit short. The
    // cylinder's y size of 2 gives a height of 4, from -1 to 3, and so the same line at 2.5 hits
    // it.
    o.transform().SetPosition({0.0f, 1.0f, 5.0f});
    auto* r = o.AddComponent<engine::MeshRenderer>();
    struct Case {
        engine::MeshPrimitive shape;
        glm::vec3 size, from, to;
        bool blocked;
    };
    using P = engine::MeshPrimitive;
    const Case cases[] = {
        {P::Box, {1, 2, 1}, {0, 1, 0}, {0, 1, 10}, true},                   // straight through
        {P::Box, {1, 2, 1}, {0, 1, 0}, {0, 1, 4}, false},                   // stops short
        {P::Box, {1, 2, 1}, {2, 1, 0}, {2, 1, 10}, false},                  // passes beside
        {P::Box, {1, 2, 1}, {0, 2.5f, 0}, {0, 2.5f, 10}, false},            // passes over
        {P::Cylinder, {0.5f, 2, 0.5f}, {0, 2.5f, 0}, {0, 2.5f, 10}, true},  // 4 tall
        {P::Sphere, {1, 1, 1}, {0, 1, 5}, {0, 1, 9}, true},                 // starts inside
    };
    for (const Case& c : cases) {
        r->mesh.primitive = c.shape;
        r->mesh.size = c.size;
        EXPECT_EQ(game::ClearShot::Blocks(*r, c.from, c.to), c.blocked)
            << static_cast<int>(c.shape) << " " << c.from.y << " " << c.to.z;
    }
}

TEST_F(FightCuesTest, NoArenaPropStandsBetweenTheFinalBlowCameraAndTheFighters) {
    Fight(1);
    auto* clear = Find<game::ClearShot>();
    ASSERT_NE(clear, nullptr);
    const engine::Camera* camera = engine::Camera::main();
    engine::SceneObject* arena = nullptr;
    for (engine::SceneObject* a : director->allArenas)
        if (a->activeSelf())
            arena = a;
    ASSERT_NE(arena, nullptr);
    std::vector<engine::MeshRenderer*> props;
    arena->GetComponentsInChildren(props, true);
    // A tall piece of whichever arena is shown: a post, a crate, a trunk or a spire.
    engine::MeshRenderer* crate = nullptr;
    for (engine::MeshRenderer* r : props)
        for (const char* name : {"Post", "Crate", "Trunk", "Spire"})
            if (r->gameObject().name == name)
                crate = r;
    ASSERT_NE(crate, nullptr);
    // Puts the crate halfway between the eye and a point 0.8 above the player's origin. Both can
    // move, so it has to be called again to keep the crate in the line.
    auto putInTheShot = [&] {
        const glm::vec3 eye = camera->position();
        const glm::vec3 aim = combat->transform().position() + glm::vec3{0.0f, 0.8f, 0.0f};
        crate->transform().SetPosition(glm::mix(eye, aim, 0.5f));
    };
    auto alpha = [](const engine::MeshRenderer* r) { return r->drawMaterial(0)->color().a; };
    // In the fight the camera is left alone.
    putInTheShot();
    Frames(1);
    EXPECT_EQ(alpha(crate), 1.0f);

    // The final blow: everything between the camera and whom it frames fades, from the first
    // frame it stands there, and comes back once the shot is clear.
    for (int i = 0; i < 3; ++i) {
        // Three enemies with half a point of health are struck in turn, so level 1 must supply at
        // least three. LastHit is true just for the third, which makes that blow the final one.
        game::EnemyScript* e = director->allEnemies[i].enemyScript;
        e->health = 0.5f;
        combat->LastHit = i == 2;
        combat->OnHit.Invoke(e);
    }
    combat->lastHitCamera->SetActive(true);
    // Points one unit above the origin of each camera target and of the player. Built anew on each
    // call because the fighters move.
    auto framed = [&] {
        std::vector<glm::vec3> at;
        for (const engine::CameraTargetGroup* g : {director->targetGroup})
            for (const engine::CameraTargetGroup::Target& m : g->targets)
                at.push_back(m.target->position() + glm::vec3{0.0f, 1.0f, 0.0f});
        at.push_back(combat->transform().position() + glm::vec3{0.0f, 1.0f, 0.0f});
        return at;
    };
    // The crate is put back at frames 0, 30 and 60, since the camera can move on between them.
    // Each prop that is drawn and blocks a framed point must already be fading in that same frame.
    for (int f = 0; f < 90; ++f) {
        if (f % 30 == 0)
            putInTheShot();
        Frames(1);
        const glm::vec3 eye = camera->position();
        for (engine::MeshRenderer* r : props)
            if (r->isDrawn() && game::ClearShot::BlocksAny(*r, eye, framed())) {
                EXPECT_LT(alpha(r), 1.0f) << r->gameObject().name << " at frame " << f;
            }
    }
    // Holding the crate in the line for 20 frames on end gives the fade time to reach its floor.
    for (int f = 0; f < 20; ++f) {
        putInTheShot();
        Frames(1);
    }
    EXPECT_LE(alpha(crate), game::ClearShot::kFadedAlpha + 1e-4f);
    // A piece taken out of an arena that is not shown stands in the shot like any other.
    engine::MeshRenderer* stray = nullptr;
    for (engine::SceneObject* a : director->allArenas) {
        std::vector<engine::MeshRenderer*> pieces;
        a->GetComponentsInChildren(pieces, true);
        for (engine::MeshRenderer* r : pieces)
            for (const char* name : {"Post", "Crate", "Trunk", "Spire"})
                if (!a->activeSelf() && r->gameObject().name == name && r != crate)
                    stray = r;
    }
    ASSERT_NE(stray, nullptr);
    // Freed from its hidden arena the piece can be drawn, though it was no part of the arena shown
    // when the fight began.
    stray->transform().SetParent(nullptr);
    stray->transform().SetPosition(crate->transform().position());
    Frames(1);
    EXPECT_LT(alpha(stray), 1.0f);
    crate->transform().SetPosition({30.0f, 0.5f, 30.0f});
    stray->transform().SetPosition({-30.0f, 0.5f, 30.0f});
    Seconds(0.3f);
    EXPECT_EQ(alpha(crate), 1.0f);
    // With lastHitCamera and camAfterLast both off the shot is over, so the crate is put back in
    // the line and must stay opaque, and the list of faded pieces must be empty.
    combat->lastHitCamera->SetActive(false);
    director->camAfterLast->gameObject().SetActive(false);
    putInTheShot();
    Seconds(0.3f);
    EXPECT_EQ(alpha(crate), 1.0f);
    EXPECT_TRUE(clear->faded().empty());
}

TEST_F(FightCuesTest, OnlyTheStretchOfARopeInTheShotFades) {
    Fight(1);
    // The dojo is shown (its ring has the ropes).
    std::vector<engine::MeshRenderer*> ropes;
    for (engine::SceneObject* a : director->allArenas) {
        std::vector<engine::MeshRenderer*> shapes;
        a->GetComponentsInChildren(shapes, true);
        bool dojo = false;
        for (engine::MeshRenderer* r : shapes)
            if (r->gameObject().name == "Rope") {
                dojo = true;
                if (std::find(ropes.begin(), ropes.end(), r) == ropes.end())
                    ropes.push_back(r);
            }
        a->SetActive(dojo);  // an arena may come round twice in the list
    }
    ASSERT_FALSE(ropes.empty());
    // Which rope each piece belongs to: its height and where its line runs.
    auto line = [](const engine::MeshRenderer* r) {
        const glm::mat4 m = r->worldMatrix();
        // The third matrix column is taken as the direction the rope runs in; normalising removes
        // the piece's scale from it, which the projection below needs.
        const glm::vec3 dir = glm::normalize(glm::vec3(m[2])), at{m[3]};
        // Taking away the part of the position that runs along the rope leaves the same point for
        // each piece of one line. With the rope along z, pieces at (7, 1, 2) and (7, 1, -3) both
        // give (7, 1, 0), and the key (70, 10, 0) after scaling by ten. Rounding to a tenth hides
        // small float differences.
        const glm::vec3 off = at - dir * glm::dot(at, dir);
        return glm::ivec3(glm::round(glm::vec3{off.x, at.y, off.z} * 10.0f));
    };
    // The fighters by the ropes of one side, so the final-blow camera looks across them.
    combat->transform().SetPosition({7.4f, 0.0f, 0.0f});
    for (int i = 0; i < 3; ++i) {
        game::EnemyScript* e = director->allEnemies[i].enemyScript;
        e->transform().SetPosition({7.4f, 0.0f, -1.5f + 1.5f * static_cast<float>(i)});
        e->health = 0.5f;
        combat->LastHit = i == 2;
        combat->OnHit.Invoke(e);
    }
    combat->lastHitCamera->SetActive(true);
    const engine::Camera* camera = engine::Camera::main();
    auto alpha = [](const engine::MeshRenderer* r) { return r->drawMaterial(0)->color().a; };
    // -100 stands for never blocked: it lies below f - 12 even at frame 0, so a piece that fades
    // without having been in the way fails the check.
    std::vector<int> lastBlocked(ropes.size(), -100);
    int mostFaded = 0;
    for (int f = 0; f < 120; ++f) {
        Frames(1);
        std::vector<glm::vec3> framed;  // feet and chest of everyone a camera frames
        for (const engine::CameraTargetGroup* g :
             engine::Engine::Get().FindObjectsOfType<engine::CameraTargetGroup>())
            for (const engine::CameraTargetGroup::Target& m : g->targets)
                if (m.target)
                    for (float up : {0.4f, 1.3f})
                        framed.push_back(m.target->position() + glm::vec3{0.0f, up, 0.0f});
        int faded = 0;
        // The last frame in which a piece was in the way, with kMargin allowed, is noted so that
        // one still fading back in can be told from one with no cause to fade.
        for (size_t k = 0; k < ropes.size(); ++k) {
            if (game::ClearShot::BlocksAny(*ropes[k], camera->position(), framed,
                                           game::ClearShot::kMargin))
                lastBlocked[k] = f;
            if (alpha(ropes[k]) < 1.0f) {
                ++faded;
                // A stretch fades only while in the way, and is back within a fifth of a second.
                EXPECT_GE(lastBlocked[k], f - 12) << "rope piece " << k << " at frame " << f;
            }
        }
        // Kept for the check after the loop: had nothing faded, the checks on faded pieces would
        // never have run and the test would prove nothing.
        mostFaded = std::max(mostFaded, faded);
        // However much of a rope is in the way, the rest of it stays.
        for (size_t k = 0; k < ropes.size(); ++k)
            if (alpha(ropes[k]) < 1.0f) {
                // Some piece on the same line must be fully opaque. The faded piece cannot match
                // itself, as its own alpha is below 1.
                EXPECT_TRUE(std::any_of(
                    ropes.begin(), ropes.end(),
                    [&](const auto* r) { return line(r) == line(ropes[k]) && alpha(r) == 1.0f; }))
                    << "a whole rope faded at frame " << f;
            }
    }
    EXPECT_GT(mostFaded, 0) << "no rope was ever in the shot";
}

TEST_F(FightCuesTest, APinnedLabelFollowsWhateverMovesItOnTheScreen) {
    engine::SceneObject* labelObj = nullptr;
    engine::SceneObject* cameraObj = nullptr;
    game::WorldLabelPins* pins = nullptr;
    LoadScene([&](engine::Scene& s) {
        cameraObj = &s.CreateObject("Camera");
        cameraObj->tag = "MainCamera";
        cameraObj->AddComponent<engine::Camera>();
        engine::SceneObject& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<engine::ui::Canvas>();
        labelObj = &s.CreateObject("Label");
        labelObj->transform().SetPosition({0.5f, 1.0f, 10.0f});
        auto* label = labelObj->AddComponent<engine::ui::TextLabel>();
        label->text = "X2";
        label->fontSize = 1.0f;
        pins = s.CreateObject("Pins").AddComponent<game::WorldLabelPins>();
        pins->Add(*label, canvas);
    });
    const game::WorldLabelPins::Pin& pin = pins->pins().front();
    const engine::Camera& camera = *cameraObj->GetComponent<engine::Camera>();
    // Where a pin would stand were it placed afresh.
    auto expectPlaced = [&](const char* after) {
        const glm::vec3 at = labelObj->transform().position();
        const glm::vec3 v = camera.WorldToViewportPoint(at);
        // The label's height in world units. A point that far along the camera's up axis is
        // projected as well, and the gap between the two in viewport units times the canvas height
        // gives the font size: a gap of 0.05 on a canvas 1000 high gives 50.
        const float tall = pin.world->fontSize * labelObj->transform().lossyScale().y;
        const glm::vec3 top = camera.WorldToViewportPoint(at + camera.up() * tall);
        const float px =
            (top.y - v.y) *
            pin.screen->gameObject().GetComponentInParent<engine::ui::Canvas>()->size().y;
        ASSERT_TRUE(pin.screen->isActiveAndEnabled()) << after;
        EXPECT_FLOAT_EQ(pin.rect->anchorMin.x, v.x) << after;
        EXPECT_FLOAT_EQ(pin.rect->anchorMin.y, v.y) << after;
        EXPECT_FLOAT_EQ(pin.screen->fontSize, px) << after;
    };
    Frames(1);
    expectPlaced("the first frame");
    // The changes add up, each applied on top of those before it. The first changes nothing, to
    // show that the pin also holds its place in a still frame.
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"nothing", [] {}},
        {"the label moved",
         [&] {
             labelObj->transform().Translate({0.5f, 0.0f, 1.0f});
         }},
        {"the camera turned",
         [&] {
             cameraObj->transform().Rotate({0.0f, 3.0f, 0.0f});
         }},
        {"the camera moved",
         [&] {
             cameraObj->transform().Translate({0.0f, 0.2f, 0.0f});
         }},
        {"the label grew",
         [&] { labelObj->GetComponent<engine::ui::TextLabel>()->fontSize = 2.0f; }},
        {"the label was scaled", [&] { labelObj->transform().SetLocalScale(glm::vec3{1.5f}); }},
        {"the field of view narrowed",
         [&] { cameraObj->GetComponent<engine::Camera>()->fieldOfView = 40.0f; }},
        {"the phone was held upright",
         [] {
             engine::Screen::size = {1080.0f, 1920.0f};
         }},
    };
    for (const auto& c : changes) {
        c.apply();
        Frames(1);
        expectPlaced(c.change);
    }
    // Screen::size is shared by the whole process, so it is put back for later tests. A failed
    // ASSERT in expectPlaced leaves just that lambda, so this line is still reached.
    engine::Screen::size = {1920.0f, 1080.0f};
}

}  // namespace
