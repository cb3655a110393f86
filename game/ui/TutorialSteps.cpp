/*
 * Shows a panel with the current tutorial step's text, polling GameLogic each frame and rewriting
 * the text only when the step changes.
 */
#include "game/ui/TutorialSteps.h"

#include "game/match/GameLogic.h"
#include "game/util/Global.h"
#include "game/util/Strings.h"

namespace game {

using namespace engine;

std::string TutorialSteps::Line(int index) {
    switch (index) {
        case 0:
            return T("tutorial.step1");
        case 1:
            return T("tutorial.step2");
        case 2:
            return T("tutorial.step3");
        default:
            return {};
    }
}

std::string TutorialSteps::Count(int index) {
    // Steps count from 0 inside and from 1 on screen, so index 1 fills in 2 and 3.
    return Strings::Format("tutorial.stepCount", {std::to_string(index + 1), std::to_string(kSteps)});
}

void TutorialSteps::OnStart() {
    if (GameObject* panel = m_Panel.Get()) panel->SetActive(false);
}

void TutorialSteps::OnLateUpdate() {
    const GameLogic* logic = GameLogic::instance.Get();
    // The step whose level is up; none before the first is built or after the last.
    const int step = logic && logic->gameType == GameType::Tutorial && logic->level && !Global::m_GameOver
                         ? logic->levelNum
                         : -1;
    const bool show = step >= 0 && step < kSteps;
    if (GameObject* panel = m_Panel.Get(); panel && panel->ActiveSelf() != show) panel->SetActive(show);
    // shown_ outlives a hidden panel: the same step coming back finds its text in place, and a
    // tutorial begun again at step 0 after step 2 is rewritten.
    if (!show || step == shown_) return;
    shown_ = step;
    if (Text* t = m_Step.Get()) t->text = Count(step);
    if (Text* t = m_Line.Get()) t->text = Line(step);
}

}  // namespace game
