/*
 * Shows and hides the parts of the match display as match events arrive, and writes the score,
 * multiplier and time into their texts. The start event picks the layout for the game type; kick,
 * bonus and revive events then switch single ball marks, and clock events update the time. The
 * objects are reached through handles, and one that is gone is passed over. The same actions can
 * also be called by name through the operation table.
 */
#include "game/ui/GameplayMenuController.h"

#include <cmath>
#include <string>

#include "game/util/Global.h"
#include "game/util/Strings.h"

namespace game {

using namespace engine;

namespace {

void SetShown(const Handle<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void GameplayMenuController::OnCreate() {
    instance = this;
}

// Practice differs from the tutorial in keeping its pause button.
void GameplayMenuController::OnMatchStart(const MatchStart& e) {
    switch (e.type) {
        case GameType::Tutorial:
            HideScore();
            HidePause();
            HideCounters();
            break;
        case GameType::Practice:
            HideScore();
            HideCounters();
            break;
        case GameType::Tournament: ShowBallCounter(); break;
        case GameType::TimeAttack: ShowTimeCounter(); break;
    }
}

// The event's number is used directly as the mark to hide: with 3, the third mark goes.
void GameplayMenuController::OnKick(const MatchKick& e) {
    if (e.type == GameType::Tournament) HideBall(e.ballsLeft);
}

// A number of 0 or less means there is no mark to bring back.
void GameplayMenuController::OnBonus(const MatchBonus& e) {
    if (e.ballShown > 0) ShowBall(e.ballShown);
}

void GameplayMenuController::OnClock(const MatchClock& e) {
    SetTime(e.secondsLeft);
    if (e.platformMatch) HidePause();
}

// With a full count of 5 this hides marks 5, 4 and 3 and leaves 1 and 2 as they were; with a full
// count below 3 it hides none.
void GameplayMenuController::OnRevive(const MatchRevive& e) {
    SetShown(gameplayMenu, true);
    if (e.type == GameType::Tournament)
        for (std::int32_t i = e.fullBallCount; i >= 3; --i) HideBall(i);
}

// Finds the slot by its name, such as "Ball_3", whereas BallMark goes by position and returns the
// child inside the slot. Null when either the counter or the name is not found.
const Transform* GameplayMenuController::BallMarkAt(std::int32_t ball) const {
    const GameObject* counter = ballCounter.Get();
    return counter ? counter->GetTransform().Find("Ball_" + std::to_string(ball)) : nullptr;
}

void GameplayMenuController::SetScore(std::int32_t _score) {
    if (Text* t = txt_Score.Get()) t->text = std::to_string(_score);
}

void GameplayMenuController::SetMP(std::int32_t mp) {
    if (Text* t = txt_MP.Get()) t->text = Strings::Format("hud.multiplier", {std::to_string(mp)});
}

// Cuts off the fraction rather than rounding: 9.8 shows as 9, and -0.5 as 0.
void GameplayMenuController::SetTime(float time) {
    if (Text* t = txt_Time.Get()) t->text = std::to_string(static_cast<long long>(std::trunc(time)));
}

// The panel is the parent of whichever counter still exists, the ball counter asked first, so both
// counters are expected to share one panel.
GameObject* GameplayMenuController::CounterPanel() const {
    if (GameObject* counter = ballCounter.Get()) return counter->Parent();
    if (GameObject* counter = timeCounter.Get()) return counter->Parent();
    return nullptr;
}

void GameplayMenuController::ShowBallCounter() {
    if (GameObject* panel = CounterPanel()) panel->SetActive(true);
    SetShown(ballCounter, true);
    SetShown(timeCounter, false);
    GameObject* counter = ballCounter.Get();
    if (!counter) return;
    // Switches on each slot and its first child, which brings back the marks that HideBall took
    // away earlier.
    for (int i = 0; i < counter->ChildCount(); ++i) {
        GameObject* slot = counter->GetChild(i);
        slot->SetActive(true);
        if (slot->ChildCount() > 0) slot->GetChild(0)->SetActive(true);
    }
}

void GameplayMenuController::ShowTimeCounter() {
    SetShown(timeCounter, true);
    SetShown(ballCounter, false);
    if (GameObject* panel = CounterPanel()) panel->SetActive(true);
}

void GameplayMenuController::HideCounters() {
    SetShown(m_StatPanel, false);
    SetShown(ballCounter, false);
    SetShown(timeCounter, false);
}

// No method here shows the score again.
void GameplayMenuController::HideScore() {
    SetShown(score, false);
}

void GameplayMenuController::HideMenu() {
    SetShown(gameplayMenu, false);
}

// Only raises the shared flag; it opens no menu, and nothing in this class lowers the flag.
void GameplayMenuController::Pause() {
    Global::m_IsPaused = true;
}

void GameplayMenuController::HidePause() {
    GameObject* menu = gameplayMenu.Get();
    if (!menu) return;
    // The button is found by its name under the menu, so renaming it in the scene would leave it
    // on screen without any message.
    if (Transform* button = menu->GetTransform().Find("Btn_Pause")) button->GetGameObject().SetActive(false);
}

// Balls count from 1 and children from 0. With five slots, 0 and 6 give null, so HideBall and
// ShowBall do nothing for them. The mark is the slot's first child; the slot itself stays on.
GameObject* GameplayMenuController::BallMark(std::int32_t ballNum) const {
    GameObject* counter = ballCounter.Get();
    if (!counter || ballNum < 1 || ballNum > counter->ChildCount()) return nullptr;
    GameObject* slot = counter->GetChild(ballNum - 1);
    return slot->ChildCount() > 0 ? slot->GetChild(0) : nullptr;
}

void GameplayMenuController::HideBall(std::int32_t ballNum) {
    if (GameObject* mark = BallMark(ballNum)) mark->SetActive(false);
}

void GameplayMenuController::ShowBall(std::int32_t ballNum) {
    if (GameObject* mark = BallMark(ballNum)) mark->SetActive(true);
}

const OperationTable& GameplayMenuController::Operations() const {
    // Built on the first call and then shared by all instances. The texts are the names callers
    // use, so they must stay the same even if a method is renamed.
    static const OperationTable table = OperationTable::For<GameplayMenuController>()
                                            .Add("SetScore", &GameplayMenuController::SetScore)
                                            .Add("SetMP", &GameplayMenuController::SetMP)
                                            .Add("SetTime", &GameplayMenuController::SetTime)
                                            .Add("ShowBallCounter", &GameplayMenuController::ShowBallCounter)
                                            .Add("ShowTimeCounter", &GameplayMenuController::ShowTimeCounter)
                                            .Add("HideCounters", &GameplayMenuController::HideCounters)
                                            .Add("HideScore", &GameplayMenuController::HideScore)
                                            .Add("HideMenu", &GameplayMenuController::HideMenu)
                                            .Add("Pause", &GameplayMenuController::Pause)
                                            .Add("HidePause", &GameplayMenuController::HidePause)
                                            .Add("HideBall", &GameplayMenuController::HideBall)
                                            .Add("ShowBall", &GameplayMenuController::ShowBall);
    return table;
}

}  // namespace game
