/*
 * Stacks floors upwards from the template, which serves as floor 0. Each further floor is placed
 * Difference above the one before it, stored in AllFloors by its number, and labelled with its
 * multiplier.
 */
#include "game/arena/CreateFloors.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include "engine/ui/NumberFormat.h"
#include "engine/ui/TextLabel.h"

namespace game {

void CreateFloors::Create() {
    // Slot 0 exists even when NoOfFloors is zero or negative, since the template is stored there
    // next.
    AllFloors.assign(static_cast<size_t>(std::max(NoOfFloors, 1)), nullptr);
    AllFloors[0] = &FloorTemplate->transform();
    for (int i = 1; i < NoOfFloors; ++i) {
        // The previous floor's local position is taken as a world position, as authored:
        // the column's own object sits at the origin.
        const glm::vec3 below = AllFloors[static_cast<size_t>(i - 1)]->localPosition();
        engine::SceneObject& floor =
            engine::Instantiate(FloorPrefab, below + glm::vec3{0.0f, Difference, 0.0f},
                                FloorTemplate->transform().rotation(), &transform());
        floor.transform().SetPosition(below + glm::vec3{0.0f, Difference, 0.0f});
        AllFloors[static_cast<size_t>(i)] = &floor.transform();
        // A floor whose first child has no label stays unlabelled. With Start 1 and Increment 0.2,
        // floor 5 gets the value 2.0.
        if (floor.transform().childCount() > 0)
            if (auto* label = floor.transform()
                                  .GetChild(0)
                                  ->gameObject()
                                  .GetComponent<engine::ui::TextLabel>())
                label->text = engine::ui::FormatNumber(
                    static_cast<double>(Start + Increment * static_cast<float>(i)), "X#.00");
    }
}

}  // namespace game
