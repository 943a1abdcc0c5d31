// What the browser test asks the running game (the web build only): where a named control
// would take a touch, what a label says, and the saved state. The test then touches the
// page through the browser like a player; nothing here presses anything.
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSystem.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <nlohmann/json.hpp>

#include <string>
#include <variant>

namespace {

/// "Name", or "Parent/Child" for a child of a named object (a dialog's button).
engine::SceneObject* Named(const char* path) {
    if (!path)
        return nullptr;
    const std::string name = path;
    const size_t slash = name.find('/');
    // The active scene first, then the kept-alive one (the ad network's screens live there).
    engine::SceneManager& scenes = engine::Engine::Get().scenes();
    engine::Scene* active = scenes.ActiveScene();
    engine::SceneObject* obj = active ? active->Find(name.substr(0, slash)) : nullptr;
    if (!obj)
        obj = scenes.KeepAliveScene().Find(name.substr(0, slash));
    if (obj && slash != std::string::npos)
        obj = obj->FindInChildren(name.substr(slash + 1));
    return obj && obj->activeInHierarchy() ? obj : nullptr;
}

const char* Answer(std::string text) {
    static std::string answer;
    answer = std::move(text);
    return answer.c_str();
}

}  // namespace

extern "C" {

/// {"x":..,"y":..,"w":..,"h":..} in CSS pixels from the page's top left when a touch at the
/// control's centre would reach it (shown, not covered, interactable); "" otherwise.
EMSCRIPTEN_KEEPALIVE const char* ringbrawl_probe_find(const char* name) {
    engine::SceneObject* obj = Named(name);
    if (!obj)
        return Answer("");
    engine::ui::Ui().BuildDrawList();
    const engine::ui::Rect r = engine::ui::RectOf(*obj).worldRect();
    const engine::ui::Selectable* reached = engine::ui::Ui().HitTest(r.center());
    if (!reached || &reached->gameObject() != obj)
        return Answer("");
    const double ratio = emscripten_get_device_pixel_ratio();
    double pageWidth = 0.0, pageHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &pageWidth, &pageHeight);
    const glm::vec2 c = r.center();
    nlohmann::json out = {{"x", c.x / ratio},
                          {"y", pageHeight - c.y / ratio},
                          {"w", r.size().x / ratio},
                          {"h", r.size().y / ratio}};
    return Answer(out.dump());
}

/// The text of a shown label, "" when it is hidden or missing.
EMSCRIPTEN_KEEPALIVE const char* ringbrawl_probe_text(const char* name) {
    engine::SceneObject* obj = Named(name);
    const auto* label = obj ? obj->GetComponent<engine::ui::TextLabel>() : nullptr;
    return Answer(label ? label->text : "");
}

/// Every saved value as one JSON object.
EMSCRIPTEN_KEEPALIVE const char* ringbrawl_probe_saved() {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& row : engine::Preferences::Get().Rows())
        std::visit([&out, &row](const auto& v) { out[row.first] = v; }, row.second);
    return Answer(out.dump());
}
}
