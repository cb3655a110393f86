#pragma once
// The pause panel and its sound switch. It owns Global.m_IsPaused while the match runs; every
// button plays the click and acts after the click clip's length.
#include <string>

#include "engine/core/Core.h"
#include "game/match/MatchEvents.h"

namespace game {

class PauseMenuController : public engine::Component, public MatchListener {
public:
    static inline engine::Handle<PauseMenuController> instance;

    engine::Handle<engine::GameObject> m_PauseMenu;
    engine::Handle<engine::GameObject> m_SoundOn;
    engine::Handle<engine::GameObject> m_SoundOff;
    // The HUD's pause button: hidden while the panel is open, shown again when it closes
    // (only if it was shown before: some game types have none).
    engine::Handle<engine::GameObject> m_PauseButton;
    // "Leave the match?" (LEAVE / STAY): what Escape asks in a match that cannot pause.
    engine::Handle<engine::GameObject> m_LeaveCard;

    PauseMenuController() : MatchListener(Rank::Pause) {}
    void OnCreate() override;
    void OnEnable() override { MatchEvents::Join(*this); }
    void OnDisable() override { MatchEvents::Leave(*this); }
    // Escape in a match: whatever is open over it closes first, then the pause panel; a match
    // that can pause pauses, one that cannot asks whether to leave. From the match end (or
    // with no leave card) the match leaves.
    bool OnBack(const MatchBack& back) override;
    bool OffersPause() const override { return true; }
    // A question card (the leave card, an ad's) takes every press from the ball.
    bool HoldsPresses() const override;
    // The icons, the stadium ambience and the stored setting follow the player's sound switch.
    void OnStart() override;
    // A match left for another window (focus lost, minimised) waits paused for the player, as
    // a phone's app pause does; a match that cannot pause plays on, silent.
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
    // A pad's Start opens the panel in a match that can pause, and closes it again.
    void OnUpdate() override;

    // Button handlers.
    void ShowPause();
    void HidePause();
    void SoundUpdate();
    // The panel's ways out: the stadium being played again, or the main menu.
    void RestartLevel();
    void LoadMenu();

    void ShowPause_Invoke();
    void HidePause_Invoke();
    void SoundUpdate_Invoke();
    void RestartLevel_Invoke();
    void LoadMenu_Invoke();

    void ChangeSound(bool _Option);
    // Plays the click, then runs the operation named _Function after the click clip's length.
    void ButtonClicked(const std::string& _Function);

    const engine::OperationTable& Operations() const override;

private:
    void PauseForBackground();
    bool m_PauseButtonHidden = false;
};

// Seconds of the first clip of the click slot: every button acts after it, sound on or off.
// 0 without a sound controller or a click clip.
float ClickDelay();
// Plays the click slot when there is one.
void PlayButtonClick();

}  // namespace game
