// Every screen of the game scene laid out on the phones it is played on, upright and
// sideways, with a notch and a gesture bar: no control may cover another or leave the safe
// part of the screen, and the fight's readouts (health, level bar, meters, wallet) must
// neither cover one another nor sit under a control.
#include "common/SceneFixture.h"
#include "common/ScriptedAds.h"
#include "common/Taps.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIView.h"
#include "engine/ui/UiSystem.h"
#include "game/progression/HitManager.h"
#include "game/progression/LevelComplete.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/MenuContent.h"
#include "game/scenes/Scenes.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;
using engine::ui::Rect;

// One screen to test, in pixels. Since y grows upwards, the bottom inset raises the lower edge of
// the usable area and the top inset lowers its upper edge.
struct Phone {
    const char* name;
    glm::vec2 size;
    glm::vec4 insets;  // left, bottom, right, top
};

// The tall phones carry a notch along their top edge (the left one when sideways) and a
// gesture bar along the bottom.
const Phone kPhones[] = {
    {"720x1280", {720.0f, 1280.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
    {"1280x720", {1280.0f, 720.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
    {"2400x1080", {2400.0f, 1080.0f}, {110.0f, 40.0f, 0.0f, 0.0f}},
    {"1080x2400", {1080.0f, 2400.0f}, {0.0f, 60.0f, 0.0f, 110.0f}},
};

// GoogleTest finds this by argument lookup and prints the phone's name in failures instead of its
// raw bytes.
void PrintTo(const Phone& phone, std::ostream* os) {
    *os << phone.name;
}

// A control or readout with its rectangle at the time of measuring. The object pointer is not
// owned and serves the parent checks in Check, so use it only while the scene is loaded.
struct Placed {
    std::string name;
    Rect rect;
    const SceneObject* object;
};

bool Overlap(const Rect& a, const Rect& b) {
    constexpr float kSlack = 1.0f;  // shared edges are fine
    // The shared stretch must exceed one pixel on both axes. Rectangles spanning x 0 to 100 and
    // 99.5 to 200 share 0.5 and do not count; disjoint ones give a negative stretch.
    return std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x) > kSlack &&
           std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y) > kSlack;
}

bool Inside(const Rect& r, const Rect& area) {
    constexpr float kSlack = 1.0f;
    return r.min.x >= area.min.x - kSlack && r.min.y >= area.min.y - kSlack &&
           r.max.x <= area.max.x + kSlack && r.max.y <= area.max.y + kSlack;
}

bool Within(const SceneObject* inner, const SceneObject* outer) {
    // The walk starts at the inner object itself, so an object counts as within itself.
    for (const SceneObject* o = inner; o; o = o->parentObject())
        if (o == outer)
            return true;
    return false;
}

std::string Describe(const Rect& r) {
    std::ostringstream s;
    s << "(" << r.min.x << "," << r.min.y << ")-(" << r.max.x << "," << r.max.y << ")";
    return s.str();
}

// Runs each test once per phone. Screen size and insets are set before the scene loads, so the
// first layout is already made for that phone.
class ScreenLayoutTest : public testing_support::SceneFixture,
                         public testing::WithParamInterface<Phone> {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::Screen::size = GetParam().size;
        engine::Screen::safeInsets = GetParam().insets;
        ads = &testing_support::ScriptedAds::Install();
        game::RegisterScenes(engine::Engine::Get().scenes());
        engine::Engine::Get().scenes().LoadScene(game::kGameSceneIndex);
        Seconds(1.2f);  // the black screen lifts
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::ads::InstallSdk(nullptr);
        // Screen values are static and would carry over into later tests, including the banner
        // inset that only one test sets.
        engine::Screen::size = {1920.0f, 1080.0f};
        engine::Screen::safeInsets = glm::vec4{0.0f};
        engine::Screen::adInsets = glm::vec4{0.0f};
    }

    SceneObject* Find(const char* name) {
        return engine::Engine::Get().scenes().ActiveScene()->Find(name);
    }
    void Tap(const char* name) {
        ASSERT_TRUE(testing_support::TapButton(name)) << name << " cannot be tapped";
        Frames(1);
        // Positions are measured right after a tap, so a view still sliding would give false
        // overlaps.
        Seconds(0.8f);  // the views' transitions play out
    }
    void Show(engine::ui::UIView* view) {
        ASSERT_NE(view, nullptr);
        view->Show();
        Seconds(0.8f);
    }

    /// The controls a press reaches: each surface of a selectable that is the frontmost
    /// surface at its own centre (what lies under a dialog is out of reach and not counted).
    std::vector<Placed> Controls() {
        auto& ui = engine::ui::Ui();
        ui.BuildDrawList();
        const auto& hits = ui.hitList();
        std::vector<Placed> out;
        for (const auto& h : hits) {
            // Skips surfaces without a handler and those whose handler sits on another object,
            // such as a child that passes presses to its button; the button's own surface is
            // counted instead.
            if (!h.handler || &h.handler->gameObject() != h.object)
                continue;
            const glm::vec2 at = h.rect.center();
            // Later entries lie in front, so the search runs from the back of the list. Handlers
            // are compared rather than surfaces, so a button whose own child covers its centre
            // still counts as reachable.
            const auto front = std::find_if(hits.rbegin(), hits.rend(),
                                            [&](const auto& o) { return o.rect.Contains(at); });
            if (front != hits.rend() && front->handler == h.handler)
                out.push_back({h.object->name, h.rect, h.object});
        }
        return out;
    }

    /// The readouts among `names` inside the fight's view, and the wallet.
    std::vector<Placed> Readouts(std::initializer_list<const char*> names) {
        std::vector<Placed> out;
        SceneObject* fight = Find("MenuGame");
        for (const char* name : names) {
            // The wallet is looked up in the whole scene, the other names only below the fight's
            // view. Names that are not found or not active are left out, so the result can be
            // shorter than the list.
            SceneObject* obj = std::string(name) == "Wallet" ? Find(name)
                               : fight                       ? fight->FindInChildren(name)
                                                             : nullptr;
            if (obj && obj->activeInHierarchy())
                out.push_back({name, engine::ui::RectOf(*obj).worldRect(), obj});
        }
        return out;
    }

    Rect SafeRect() const {
        // A banner's strip, in UI units, is off limits too.
        const glm::vec2 size = GetParam().size;
        // Banner insets are in UI units, and 1080 units span the screen's shorter side. A 150-unit
        // banner is 150 * 720 / 1080 = 100 pixels at 720x1280; at 1080x2400 it is 150, added to
        // the 60 of the gesture bar.
        const glm::vec4 in =
            GetParam().insets + engine::Screen::adInsets * (std::min(size.x, size.y) / 1080.0f);
        return {{in.x, in.y}, GetParam().size - glm::vec2{in.z, in.w}};
    }

    void Check(const std::string& screen, const std::vector<Placed>& readouts = {}) {
        std::vector<Placed> all = Controls();
        const size_t controls = all.size();
        // An empty list would pass the checks below without testing anything, so a screen with no
        // reachable control is a failure of its own.
        EXPECT_GT(controls, 0u) << screen << ": nothing to press";
        all.insert(all.end(), readouts.begin(), readouts.end());
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_TRUE(Inside(all[i].rect, SafeRect()))
                << GetParam().name << " " << screen << ": " << all[i].name << " "
                << Describe(all[i].rect) << " leaves the safe area " << Describe(SafeRect());
            // Starting at i + 1 compares each pair once, readouts against controls and against one
            // another.
            for (size_t j = i + 1; j < all.size(); ++j) {
                // A child naturally lies over its parent, so nested pairs are skipped, whichever
                // of the two is the outer one.
                if (Within(all[i].object, all[j].object) || Within(all[j].object, all[i].object))
                    continue;
                EXPECT_FALSE(Overlap(all[i].rect, all[j].rect))
                    << GetParam().name << " " << screen << ": " << all[i].name << " "
                    << Describe(all[i].rect) << " overlaps " << all[j].name << " "
                    << Describe(all[j].rect);
            }
        }
    }

    testing_support::ScriptedAds* ads = nullptr;
};

// Walks the screens in one session, so the order matters: each panel is closed or left before the
// next one opens, and the pause is resumed before the revive offer.
TEST_P(ScreenLayoutTest, NoControlCoversAnotherOrLeavesTheScreenOnAnyView) {
    Check("main menu", Readouts({"Wallet"}));
    Tap(game::menu::kSettingsButton);
    Check("settings");
    Tap(game::menu::kSettingsCloseButton);
    Tap(game::menu::kCharactersButton);
    Check("characters");
    Tap(game::menu::kCharactersBackButton);

    Tap(game::menu::kPlayButton);
    // Every booster taken: their badges are readouts of the fight too.
    game::HitManager::Instance->DamageBoost = 2;
    game::HitManager::Instance->DefenseBoost = true;
    game::PlayerHealth::Instance->HealthBoost = 2;
    // Readouts takes only active objects, so the badges need a frame to react to the boosts before
    // they are measured.
    Frames(1);
    Check("fight", Readouts({"Health", "LevelBar", "CurrentLevel", "NextLevel", "SpecialMeter",
                             "FinalBlowMeter", "LevelTimer", "Wallet", "DamageBoostBadge",
                             "DefenceBoostBadge", "HealthBoostBadge"}));
    Tap(game::menu::kPauseButton);
    Check("pause");
    Tap(game::menu::kResumeButton);

    // Opened directly, so the player need not be beaten first.
    game::PlayerHealth::Instance->SaveMeUI->Show();
    Seconds(0.8f);
    Check("revive offer");
    game::PlayerHealth::Instance->SaveMeUI->Hide();

    game::LevelComplete& results = *game::LevelComplete::Instance;
    results.ShowLevelComplete();
    Seconds(3.0f);
    Check("level complete");
    // Hidden first, so the win screen's controls are not measured along with those of the game
    // over screen.
    results.LevelCompleteView->Hide();
    results.ShowGameOver();
    Seconds(3.0f);
    Check("game over");
    Show(results.RateUsView);
    Check("rate us");
}

TEST_P(ScreenLayoutTest, ABannerAtTheBottomEdgeLiftsTheFightsControlsClearOfIt) {
    // The banner arrives after the scene has loaded, so the layout has to follow the change while
    // running; two frames give it time to do so.
    engine::Screen::adInsets = {0.0f, 150.0f, 0.0f, 0.0f};
    Frames(2);
    Check("menu with a banner", Readouts({"Wallet"}));
    Tap(game::menu::kPlayButton);
    Check("fight with a banner",
          Readouts({"Health", "LevelBar", "CurrentLevel", "NextLevel", "SpecialMeter",
                    "FinalBlowMeter", "LevelTimer", "Wallet", "Combo"}));
    engine::Screen::adInsets = glm::vec4{0.0f};
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenLayoutTest, testing::ValuesIn(kPhones),
                         [](const testing::TestParamInfo<Phone>& p) {
                             // Turns 720x1280 into S720_1280. GoogleTest accepts only letters,
                             // digits and underscores here, and the names must be unique, which
                             // matters when a phone is added.
                             std::string n = p.param.name;
                             std::replace(n.begin(), n.end(), 'x', '_');
                             return "S" + n;
                         });

}  // namespace
