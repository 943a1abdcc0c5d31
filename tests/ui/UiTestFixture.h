#pragma once
// A canvas at the reference resolution, and helpers to build and tap elements.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include "common/SceneFixture.h"

namespace testing_support {

class UiFixture : public SceneFixture {
protected:
    engine::SceneObject* canvas = nullptr;

    void SetUp() override {
        SceneFixture::SetUp();
        engine::Screen::size = {1920.0f, 1080.0f};
        LoadScene([this](engine::Scene& s) {
            canvas = &s.CreateObject("Canvas");
            canvas->AddComponent<engine::ui::Canvas>();
        });
    }
    void TearDown() override {
        engine::Screen::size = {1920.0f, 1080.0f};
        SceneFixture::TearDown();
    }
    /// An element of `size` whose centre sits at canvas point `center` (bottom-left origin).
    engine::SceneObject& Element(engine::SceneObject& parent, const char* name, glm::vec2 center,
                                 glm::vec2 size = {200, 100}) {
        engine::SceneObject& e = engine::ui::CreateElement(parent, name, size);
        auto& r = engine::ui::RectOf(e);
        r.anchorMin = r.anchorMax = {0, 0};
        r.anchoredPosition = center;
        return e;
    }
    void Tap(glm::vec2 p) {
        engine::ui::Ui().Tap(p);
        Frames(1);
    }
};

}  // namespace testing_support
