#pragma once
// A full-screen view addressed by category and name; several views may share both, and
// the static calls act on all of them.
#include "engine/ui/UIContainer.h"

#include <string>
#include <vector>

namespace engine::ui {

class UIView : public UIContainer {
public:
    std::string category = "General";
    std::string name;

    void Awake() override;
    void OnDestroy() override;

    /// Every live view with this category and name, in creation order.
    static std::vector<UIView*> GetViews(const std::string& category, const std::string& name);
    static void ShowView(const std::string& category, const std::string& name,
                         bool instant = false);
    static void HideView(const std::string& category, const std::string& name,
                         bool instant = false);
    static bool IsViewVisible(const std::string& category, const std::string& name);
};

}  // namespace engine::ui
