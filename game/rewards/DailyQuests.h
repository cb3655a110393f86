#pragma once
// The main menu's daily gift: a ladder of 21 coin amounts, one step a day. The first launch
// offers day 1 at once; after a claim the next step comes 24 hours after the start of the menu
// visit that claimed, and 48 hours or more without a claim (or the end of the ladder) starts
// it again from day 1. A claim can be tripled by a rewarded video. Two reminders are scheduled
// while the game is away (paused or closed) and cancelled when it comes back.
//
// Elapsed times are measured between instants: the stored reading "LastPlayedDate" (in the
// device culture's general form) goes with the zone offset it was written in, so neither a
// daylight-saving change nor travel west reads as a clock set back.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/services/DateTime.h"
#include "engine/ui/Ui.h"
#include "game/ui/MenuPanels.h"

namespace game {

class DailyQuests : public GiftsPanel {
public:
    static constexpr int kLadderSteps = 21;

    static inline engine::Handle<DailyQuests> m_Instance;

    engine::Handle<engine::Text> m_TimeLeftText;
    // Child i is the tile of step i; tile children 1 (hidden on a reset), 2 (the amount, its
    // first child the amount text), 3 (claimed), 4 (last claimed) and 5 (not yet claimed).
    engine::Handle<engine::GameObject> m_GiftsPanel;
    // Child 0 is the body; body children 0 (title), 1 (amount), 3 (claim button) and 4 (the
    // double button with an AttentionPulse, its first child the tripled amount).
    engine::Handle<engine::GameObject> m_ClaimMenu;
    engine::Handle<engine::Button> m_GiftButton;
    engine::Handle<engine::Text> m_ButtonTimeText;
    engine::Handle<engine::Text> m_ButtonText;
    std::vector<std::int32_t> m_DailyRewards;
    std::int32_t m_DailyBonusCount = -1;
    // The player asked for the tripled claim (a video is on its way).
    bool m_IsDouble = false;
    // The video earned its reward: only then does the claim pay three times.
    bool m_DoubleGranted = false;
    engine::DateTime m_LocalTime;
    // A stored moment this far ahead of now is a clock glitch, not a clock set back: now
    // becomes the reference (data/daily.json, "setBackLimitHours").
    double m_SetBackLimitHours = 24.0;

    void OnCreate() override {
        m_Instance = this;
        GiftsPanel::current = this;
    }
    void OnStart() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void OpenDailyQuest() override;
    void CloseQuestPanel() override;
    bool PanelShown() const override;
    void ShowRewardPanel();
    void ClaimReward();
    void DoubleRewardClicked();
    void CallDoubleReward();
    void GetDoubleRewrad();
    void CheckForBonus();
    void CleanProgress();

    // The instant the 24-hour rule counts from (Global::m_LastPlayedDate as an instant).
    engine::DateTime ReferenceUtc() const { return m_ReferenceUtc; }

    const engine::OperationTable& Operations() const override;

private:
    engine::Routine StartQuests();
    // Steps the ladder can offer: 21, fewer when the reward list is short.
    int LadderLength() const;
    bool StepInLadder(int step) const { return step >= 0 && step < LadderLength(); }
    engine::GameObject* TileChild(int tile, int child) const;
    void ShowTileChild(int tile, int child, bool shown) const;
    engine::GameObject* BodyChild(int index) const;
    void MarkClaimed(int upTo) const;
    void ResetTiles() const;
    void StoreProgress(std::int32_t count, engine::DateTime local, std::int64_t offsetSeconds) const;
    // The ladder back to its start after a clock set back or broken stored data, with no offer
    // now: the next step comes when the countdown from the reference runs out, and it is day 1.
    void ResetWithoutOffer(const char* why);
    void SetReferenceNow();
    void ScheduleReminders();

    // The zone offset of m_LocalTime, stored with it.
    std::int64_t m_LocalOffset = 0;
    engine::DateTime m_ReferenceUtc;
    // The start routine has read the stored progress.
    bool m_ProgressRead = false;
    mutable bool m_WarnedShortList = false;
    // The step the double flags belong to; a new step's offer starts without them.
    std::int32_t m_DoubleStep = -1;
};

// "13:59:58": whole hours (past 24 too), minutes and seconds of a span, two digits at least.
std::string FormatCountdown(engine::TimeSpan left);

}  // namespace game
