/*
 * Opens and closes the match's pause panel and switches the sound, from buttons, a pad's Start,
 * the back key and the window losing focus. A button handler goes through ButtonClicked, which
 * plays the click and schedules an operation by name; Operations ties that name to the _Invoke
 * method that does the work. The back key and the background pause call ShowPause_Invoke directly,
 * so they pause with no click and no wait. Global::m_IsPaused, the panel's active state and
 * m_PauseButtonHidden change together in ShowPause_Invoke and HidePause_Invoke.
 */
#include "game/ui/PauseMenuController.h"

#include "engine/input/Input.h"
#include "engine/ui/Overlay.h"
#include "game/match/GameLogic.h"
#include "game/profile/InventoryController.h"
#include "game/ui/CloseOnBack.h"
#include "game/ui/ConfirmCard.h"
#include "game/ui/SoundController.h"
#include "game/util/Global.h"
#include "game/util/Names.h"

namespace game {

using namespace engine;

// True means the press was used up here; false hands it back to the caller, as when the match is
// over or there is no leave card. The order matters: an open panel is closed even after the match
// end, because it is tested before back.over.
bool PauseMenuController::OnBack(const MatchBack& back) {
    if (CloseOnBack::TakesBack()) return true;
    GameObject* panel = m_PauseMenu.Get();
    if (panel && panel->ActiveInHierarchy()) {
        HidePause();
        return true;
    }
    if (back.over) return false;
    if (back.canPause) {
        ShowPause_Invoke();
        return true;
    }
    if (!m_LeaveCard.Get()) return false;
    CloseOnBack::TookBack();
    ConfirmCard::Open(m_LeaveCard);
    return true;
}

bool PauseMenuController::HoldsPresses() const {
    return ConfirmCard::AnyOpen();
}

// The list is tested for emptiness before front() is read, since front() on an empty vector is
// undefined, and the first entry may itself be null. With a 0.2 second clip a scheduled operation
// runs 0.2 seconds after its press.
float ClickDelay() {
    SoundController* sound = SoundController::instance.Get();
    SoundProperties* click = sound ? sound->m_ButtonClick.Get() : nullptr;
    if (!click || click->m_AudioClip.empty() || !click->m_AudioClip.front()) return 0.0f;
    return click->m_AudioClip.front()->Length();
}

void PlayButtonClick() {
    SoundController* sound = SoundController::instance.Get();
    if (SoundProperties* click = sound ? sound->m_ButtonClick.Get() : nullptr) click->PlayThis();
}

void PauseMenuController::OnCreate() {
    instance = this;
}

void PauseMenuController::OnStart() {
    ChangeSound(InventoryController::m_SoundOption);
}

// Start takes the same delayed handlers as the buttons. Opening needs a match that can pause and
// is not paused yet; closing needs only the open panel.
void PauseMenuController::OnUpdate() {
    if (!Input::GetPadButtonDown(PadButton::Start) || CloseOnBack::TakesBack() || Overlay::ModalOpen()) return;
    GameObject* menu = m_PauseMenu.Get();
    GameLogic* logic = GameLogic::instance.Get();
    if (menu && menu->ActiveInHierarchy())
        HidePause();
    else if (logic && logic->CanPause() && !Global::m_IsPaused)
        ShowPause();
}

void PauseMenuController::OnApplicationFocus(bool focused) {
    if (!focused) PauseForBackground();
}

void PauseMenuController::OnApplicationPause(bool paused) {
    if (paused) PauseForBackground();
}

// Losing focus and being paused may both lead here for one switch away: the second call finds
// m_IsPaused set and returns.
void PauseMenuController::PauseForBackground() {
    GameLogic* logic = GameLogic::instance.Get();
    if (!logic || !logic->CanPause() || Global::m_IsPaused) return;
    GameObject* panel = m_PauseMenu.Get();
    if (panel && panel->ActiveInHierarchy()) return;
    ShowPause_Invoke();
}

void PauseMenuController::ShowPause() {
    ButtonClicked(ops::ShowPause_Invoke);
}
void PauseMenuController::HidePause() {
    ButtonClicked(ops::HidePause_Invoke);
}
void PauseMenuController::SoundUpdate() {
    ButtonClicked(ops::SoundUpdate_Invoke);
}
void PauseMenuController::RestartLevel() {
    ButtonClicked(ops::RestartLevel_Invoke);
}
void PauseMenuController::LoadMenu() {
    ButtonClicked(ops::LoadMenu_Invoke);
}

void PauseMenuController::ShowPause_Invoke() {
    Global::m_IsPaused = true;
    if (GameObject* menu = m_PauseMenu.Get()) menu->SetActive(true);
    // The flag is set only by the call that really hides the button. A second call with the panel
    // open leaves it true, so HidePause_Invoke still brings the button back.
    if (GameObject* button = m_PauseButton.Get(); button && button->ActiveSelf()) {
        button->SetActive(false);
        m_PauseButtonHidden = true;
    }
}

void PauseMenuController::HidePause_Invoke() {
    Global::m_IsPaused = false;
    if (GameObject* menu = m_PauseMenu.Get()) menu->SetActive(false);
    if (GameObject* button = m_PauseButton.Get(); button && m_PauseButtonHidden) button->SetActive(true);
    m_PauseButtonHidden = false;
}

void PauseMenuController::SoundUpdate_Invoke() {
    // The icon as it is now, not as it was at the click: a panel closed meanwhile hides it.
    GameObject* on = m_SoundOn.Get();
    ChangeSound(!(on && on->ActiveInHierarchy()));
}

// The click has already had its length: the scene goes at once.
void PauseMenuController::RestartLevel_Invoke() {
    if (GameLogic* logic = GameLogic::instance.Get())
        logic->RestartLevel(0.0f);
    else
        Log::Error("PauseMenuController: no match to restart");
}

void PauseMenuController::LoadMenu_Invoke() {
    if (GameLogic* logic = GameLogic::instance.Get())
        logic->LoadMenu(0.0f);
    else
        Log::Error("PauseMenuController: no match to leave");
}

// The option is already stored when PlayGameSound and Save run. OnStart passes the stored option
// through here too, which brings the two icons in line with it.
void PauseMenuController::ChangeSound(bool _Option) {
    InventoryController::m_SoundOption = _Option;
    if (GameObject* on = m_SoundOn.Get()) on->SetActive(_Option);
    if (GameObject* off = m_SoundOff.Get()) off->SetActive(!_Option);
    if (SoundController* sound = SoundController::instance.Get()) sound->PlayGameSound();
    InventoryController::Save();
}

void PauseMenuController::ButtonClicked(const std::string& _Function) {
    PlayButtonClick();
    Invoke(_Function, ClickDelay());
}

// A name given to ButtonClicked needs its entry here, as the delayed call knows the method only by
// that name.
const OperationTable& PauseMenuController::Operations() const {
    static const OperationTable table = OperationTable::For<PauseMenuController>()
                                            .Add(ops::ShowPause_Invoke, &PauseMenuController::ShowPause_Invoke)
                                            .Add(ops::HidePause_Invoke, &PauseMenuController::HidePause_Invoke)
                                            .Add(ops::SoundUpdate_Invoke, &PauseMenuController::SoundUpdate_Invoke)
                                            .Add(ops::RestartLevel_Invoke, &PauseMenuController::RestartLevel_Invoke)
                                            .Add(ops::LoadMenu_Invoke, &PauseMenuController::LoadMenu_Invoke)
                                            .Add("ChangeSound", &PauseMenuController::ChangeSound)
                                            .Add("ButtonClicked", &PauseMenuController::ButtonClicked);
    return table;
}

}  // namespace game
