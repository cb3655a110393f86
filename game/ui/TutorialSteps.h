#pragma once
// The tutorial's words: one short line for the step being played ("Swipe up from the ball",
// ...) and where it stands ("STEP 2 / 3"), over the pitch for the whole step. The hand shows
// the swipe; this says what it is for. Only in the tutorial.
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Graphic.h"

namespace game {

class TutorialSteps : public engine::Component {
public:
    static constexpr int kSteps = 3;

    // Filled by the scene setup.
    engine::Handle<engine::GameObject> m_Panel;  // hidden outside the tutorial
    engine::Handle<engine::Text> m_Step;
    engine::Handle<engine::Text> m_Line;

    void OnStart() override;
    void OnLateUpdate() override;

    // The line of step `index` (0 to kSteps - 1); empty for any other.
    static std::string Line(int index);
    // "STEP 2 / 3" for index 1.
    static std::string Count(int index);

private:
    int shown_ = -1;
};

}  // namespace game
