// The scenes as the game builds them hold every component the game has, every button does
// something and every scene event has a listener. A component that only lives in unit-test
// fixtures fails here; the lists below name the few that may be missing, with the reason.
#include "common/SceneFixture.h"
#include "common/ScriptedAds.h"
#include "common/Taps.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TweenAnimation.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/arena/OnTigger.h"
#include "game/arena/OnTiggerStay.h"
#include "game/player/CombatScript.h"
#include "game/progression/LevelComplete.h"
#include "game/scenes/MenuContent.h"
#include "game/scenes/Scenes.h"

#include <cxxabi.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Component types of game/ that no built scene holds, and why. Extend it with one line
// per type: the name as declared, and what puts it in a running game instead.
const std::map<std::string, std::string> kNotInScenes = {
    // {"TypeName", "why no scene holds it"},
};

// Types that only a developer build (--dev) puts in the scenes; a release build must not.
const std::set<std::string> kDevOnly = {
    "PauseOnKey",
    "DebugRestarter",
};

/// "game::(anonymous namespace)::Foo" → "Foo".
std::string ShortName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> full(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && full ? full.get() : type.name();
    if (const size_t colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

/// Every class of the folder (sources and headers) with its first public base, unqualified.
void ScanClasses(const std::filesystem::path& folder, std::map<std::string, std::string>& bases,
                 std::set<std::string>* declaredHere) {
    static const std::regex decl(
        R"((?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*public\s+([\w:]+))");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator m(source.begin(), source.end(), decl), end; m != end; ++m) {
            std::string base = (*m)[2];
            if (const size_t colon = base.rfind("::"); colon != std::string::npos)
                base = base.substr(colon + 2);
            bases[(*m)[1]] = base;
            if (declaredHere)
                declaredHere->insert((*m)[1]);
        }
    }
}

/// The component types declared under game/: classes whose chain of bases reaches Component.
std::set<std::string> GameComponentTypes() {
    const std::filesystem::path root = RB_SOURCE_DIR;
    std::map<std::string, std::string> bases;
    std::set<std::string> gameClasses;
    ScanClasses(root / "engine", bases, nullptr);
    ScanClasses(root / "game", bases, &gameClasses);
    std::set<std::string> out;
    for (const std::string& name : gameClasses) {
        std::string at = name;
        for (int depth = 0; depth < 16 && bases.count(at); ++depth) {
            at = bases[at];
            if (at == "Component") {
                out.insert(name);
                break;
            }
        }
    }
    return out;
}

void Collect(const engine::Scene& scene, std::set<std::string>& types,
             std::vector<engine::Component*>* all = nullptr) {
    for (const auto& root : scene.roots()) {
        std::vector<engine::Component*> components;
        root->GetComponentsInChildren(components, true);
        for (engine::Component* c : components) {
            types.insert(ShortName(typeid(*c)));
            if (all)
                all->push_back(c);
        }
    }
}

class SceneManifestTest : public testing_support::SceneFixture {
protected:
    /// Builds every scene of the game in turn, lifts the start screens, presses Play where
    /// there is one and lets the fight begin; returns the component types seen on the way.
    std::set<std::string> PlayEveryScene(const game::SceneOptions& options,
                                         const std::function<void()>& inFight = {}) {
        engine::Engine& engine = engine::Engine::Get();
        engine.Reset(1);
        // The simulated network would put its privacy question over the menu.
        testing_support::ScriptedAds::Install();
        game::RegisterScenes(engine.scenes(), options);
        std::set<std::string> seen;
        auto collect = [&] {
            for (const auto& scene : engine.scenes().loaded())
                Collect(*scene, seen);
            Collect(engine.scenes().KeepAliveScene(), seen);
        };
        for (int index = 0; index < engine.scenes().sceneCountInBuild(); ++index) {
            engine.scenes().LoadScene(index);
            // A scene may lead on to another (loading → game): up to 20 s to reach Play.
            bool pressed = false;
            for (int step = 0; step < 80 && !pressed; ++step) {
                Seconds(0.25f);
                collect();
                pressed = PressIfPressable(game::menu::kPlayButton);
            }
            if (!pressed)
                continue;
            for (int step = 0; step < 4; ++step) {
                Seconds(0.25f);
                collect();
            }
            if (inFight)
                inFight();
        }
        engine.Reset(1);
        engine::ads::InstallSdk(nullptr);
        return seen;
    }

    /// Taps the named button where a player would, once a tap there would reach it.
    bool PressIfPressable(const char* name) {
        if (!testing_support::TapButton(name))
            return false;
        Frames(1);
        return true;
    }
};

TEST_F(SceneManifestTest, EveryGameComponentIsInABuiltScene) {
    const std::set<std::string> declared = GameComponentTypes();
    ASSERT_GT(declared.size(), 30u) << "the source scan found too few components";
    const std::set<std::string> release = PlayEveryScene({});
    const std::set<std::string> dev = PlayEveryScene({.devTools = true});
    for (const std::string& type : declared) {
        if (kNotInScenes.count(type))
            continue;
        if (kDevOnly.count(type)) {
            EXPECT_TRUE(dev.count(type)) << type << " is missing from the developer build";
            EXPECT_FALSE(release.count(type)) << type << " is in the release build";
            continue;
        }
        EXPECT_TRUE(release.count(type)) << type << " is in no scene the game builds";
    }
    for (const auto& [type, why] : kNotInScenes)
        EXPECT_TRUE(declared.count(type)) << type << " is listed but no longer declared";
}

TEST_F(SceneManifestTest, EverySceneEventHasAListener) {
    int checked = 0;
    PlayEveryScene({}, [&] {
        game::CombatScript* combat = game::CombatScript::Instance;
        game::EnemyManager* director = game::EnemyManager::Instance;
        ASSERT_TRUE(combat && director);
        ASSERT_FALSE(director->allEnemies.empty());
        struct Probe {
            const char* event;
            int listeners;
        };
        std::vector<Probe> probes = {
            {"CombatScript.OnTrajectory", combat->OnTrajectory.ListenerCount()},
            {"CombatScript.OnHit", combat->OnHit.ListenerCount()},
            {"CombatScript.OnCounterAttack", combat->OnCounterAttack.ListenerCount()},
            {"CombatScript.OnDmage", combat->OnDmage.ListenerCount()},
            {"EnemyManager.OnLevelWon", director->OnLevelWon.ListenerCount()},
        };
        for (const game::EnemyStruct& slot : director->allEnemies)
            probes.push_back({"EnemyScript.OnDamage", slot.enemyScript->OnDamage.ListenerCount()});
        for (auto* t : engine::Engine::Get().FindObjectsOfType<game::OnTigger>())
            probes.push_back({"OnTigger.OnEnter", t->OnEnter.ListenerCount()});
        for (auto* t : engine::Engine::Get().FindObjectsOfType<game::OnTiggerStay>())
            probes.push_back({"OnTiggerStay.OnStay", t->OnStay.ListenerCount()});
        ASSERT_NE(game::LevelComplete::Instance, nullptr);
        auto* needle =
            game::LevelComplete::Instance->Needle->GetComponent<engine::ui::TweenAnimation>();
        ASSERT_NE(needle, nullptr);
        probes.push_back(
            {"the needle's TweenAnimation.onUpdate", needle->onUpdate.ListenerCount()});
        for (const Probe& p : probes)
            EXPECT_GT(p.listeners, 0) << p.event << " has no listener";
        ++checked;
    });
    EXPECT_GT(checked, 0) << "no scene led to a fight";
}

TEST_F(SceneManifestTest, EveryButtonDoesSomething) {
    int buttons = 0;
    PlayEveryScene({.devTools = true}, [&] {
        std::vector<engine::Component*> all;
        std::set<std::string> ignored;
        for (const auto& scene : engine::Engine::Get().scenes().loaded())
            Collect(*scene, ignored, &all);
        Collect(engine::Engine::Get().scenes().KeepAliveScene(), ignored, &all);
        for (engine::Component* c : all)
            if (auto* button = dynamic_cast<engine::ui::UIButton*>(c)) {
                ++buttons;
                EXPECT_GT(button->onClick.ListenerCount(), 0)
                    << button->gameObject().name << " under "
                    << (button->transform().parent()
                            ? button->transform().parent()->gameObject().name
                            : std::string("the scene"))
                    << " has no listener";
            }
    });
    EXPECT_GT(buttons, 20);
}

}  // namespace
