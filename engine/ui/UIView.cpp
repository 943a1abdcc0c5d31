/*
 * Keeps one list of views for the whole process and shows, hides or queries them by category and
 * name. Awake adds a view after the base set-up, and OnDestroy removes it before the base
 * teardown, so lookups do not meet a destroyed view.
 */
#include "engine/ui/UIView.h"

#include <algorithm>

namespace engine::ui {

namespace {
std::vector<UIView*>& Registry() {
    static std::vector<UIView*> all;
    return all;
}
}  // namespace

void UIView::Awake() {
    UIContainer::Awake();
    Registry().push_back(this);
}

void UIView::OnDestroy() {
    std::erase(Registry(), this);
    UIContainer::OnDestroy();
}

std::vector<UIView*> UIView::GetViews(const std::string& category, const std::string& name) {
    std::vector<UIView*> out;
    // Category and name are compared at each lookup, so changing them after Awake takes effect
    // without registering again.
    for (UIView* v : Registry())
        if (v->category == category && v->name == name)
            out.push_back(v);
    return out;
}

void UIView::ShowView(const std::string& category, const std::string& name, bool instant) {
    // A copy: a show callback may create or destroy views.
    for (UIView* v : GetViews(category, name))
        v->Show(instant);
}

void UIView::HideView(const std::string& category, const std::string& name, bool instant) {
    for (UIView* v : GetViews(category, name))
        v->Hide(instant);
}

bool UIView::IsViewVisible(const std::string& category, const std::string& name) {
    // Walks the registry itself, without a copy, because visible() runs no callbacks.
    for (UIView* v : Registry())
        if (v->category == category && v->name == name && v->visible())
            return true;
    return false;
}

}  // namespace engine::ui
