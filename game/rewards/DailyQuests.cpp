#include "game/rewards/DailyQuests.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "engine/storage/Prefs.h"
#include "game/profile/InventoryController.h"
#include "game/rewards/AttentionPulse.h"
#include "game/rewards/ButtonState.h"
#include "game/rewards/LocalNotificationController.h"
#include "game/services/AdsManager.h"
#include "game/ui/MenuController.h"
#include "game/ui/SoundController.h"
#include "game/util/Global.h"
#include "game/util/PrefKeys.h"
#include "game/util/Names.h"
#include "game/util/Strings.h"

namespace game {

using namespace engine;

namespace {

constexpr TimeSpan kDay = TimeSpan{TimeSpan::kTicksPerDay};
// No zone is more than 14 hours from UTC; a stored offset beyond 18 is not one.
constexpr std::int64_t kMaxUtcOffsetSeconds = 18 * 3600;

void Show(GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
void Show(const Handle<GameObject>& o, bool shown) {
    Show(o.Get(), shown);
}

template <class T>
void ShowObjectOf(const Handle<T>& component, bool shown) {
    if (T* c = component.Get()) c->GetGameObject().SetActive(shown);
}

void SetText(const Handle<Text>& text, const std::string& value) {
    if (Text* t = text.Get()) t->text = value;
}

void SetText(GameObject* o, const std::string& value) {
    if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = value;
}

GameObject* FirstChild(GameObject* o) {
    if (!o || o->GetTransform().ChildCount() < 1) return nullptr;
    return &o->GetTransform().GetChild(0)->GetGameObject();
}

// The clock's local reading with the instant it names; the offset between them is what the
// zone was at that moment (the zone's own answer, also in the hour a fall-back repeats).
struct Now {
    DateTime local = DateTime::Now();
    DateTime utc = DateTime::UtcNow();
    std::int64_t offset = (local - utc).ticks >= 0
                              ? ((local - utc).ticks + TimeSpan::kTicksPerSecond / 2) / TimeSpan::kTicksPerSecond
                              : -((utc - local).ticks + TimeSpan::kTicksPerSecond / 2) / TimeSpan::kTicksPerSecond;
    DateTime Utc() const { return utc; }
};

DateTime UtcOf(DateTime local, std::int64_t offsetSeconds) {
    if (local == DateTime::MinValue()) return DateTime::MinValue();
    return local - TimeSpan{offsetSeconds * TimeSpan::kTicksPerSecond};
}

}  // namespace

std::string FormatCountdown(TimeSpan left) {
    const std::int64_t total = std::max<std::int64_t>(left.ticks / TimeSpan::kTicksPerSecond, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02d:%02d", static_cast<long long>(total / 3600),
                  static_cast<int>(total / 60 % 60), static_cast<int>(total % 60));
    return text;
}

// --- lifecycle -------------------------------------------------------------------------------

void DailyQuests::OnStart() {
    // The advertising controller hands an earned video back through this route, and a video
    // that earned nothing clears the flag (unless the triple was granted already).
    AdsManager::SetRouteTarget(EAdsZone::DoubleDaily, *this,
                               {[this] { GetDoubleRewrad(); },
                                [this] {
                                    if (!m_DoubleGranted) m_IsDouble = false;
                                }});
    StartRoutine(StartQuests());
}

void DailyQuests::OnDestroy() {
    AdsManager::ClearRouteTarget(EAdsZone::DoubleDaily, *this);
}

Routine DailyQuests::StartQuests() {
    // The menu's own start, which removes the keys of old versions and brings up the
    // notification controller, has run by then.
    co_await WaitForSeconds{kOfferDelay};
    // The game is in front again, as after a resume: the reminders of its last absence are moot.
    if (LocalNotificationController* notes = LocalNotificationController::m_Instance.Get()) notes->CancelAll();
    for (std::size_t i = 0; i < m_DailyRewards.size(); ++i)
        SetText(FirstChild(TileChild(static_cast<int>(i), 2)), std::to_string(m_DailyRewards[i]));
    const int steps = LadderLength();
    if (steps == 0) {
        Log::Warning("DailyQuests: the reward list is empty; there is no daily gift to offer");
        co_return;
    }
    if (Button* gift = m_GiftButton.Get()) gift->interactable = true;
    for (int i = 0; i < steps; ++i) {
        ShowTileChild(i, 5, true);
        ShowTileChild(i, 4, false);
        ShowTileChild(i, 3, false);
    }
    const Now now;
    m_LocalTime = now.local;
    m_LocalOffset = now.offset;

    const bool everClaimed = PlayerPrefs::HasKey(keys::DailyBonusCount);
    const std::int32_t stored = everClaimed ? PlayerPrefs::GetInt(keys::DailyBonusCount, INT_MIN) : -1;
    const bool hasDate = PlayerPrefs::HasKey(keys::LastPlayedDate);
    const std::string text = hasDate ? PlayerPrefs::GetString(keys::LastPlayedDate)
                                     : Global::m_LocalCulture.FormatGeneralDateTime(m_LocalTime);
    DateTime last = DateTime::MinValue();
    if (!Global::TryConvert(text, last)) last = DateTime::MinValue();
    Global::m_LastPlayedDate = last;
    std::int64_t offset = last.UtcOffsetSeconds();
    if (hasDate && PlayerPrefs::HasKey(keys::LastPlayedUtcOffset)) {
        const std::int32_t written = PlayerPrefs::GetInt(keys::LastPlayedUtcOffset, INT_MIN);
        if (written >= -kMaxUtcOffsetSeconds && written <= kMaxUtcOffsetSeconds)
            offset = written;
        else
            Log::Warning("DailyQuests: the stored zone offset is not one; the date is read in today's zone");
    }
    m_ReferenceUtc = UtcOf(last, offset);
    m_ProgressRead = true;

    if (!everClaimed) {
        m_DailyBonusCount = 0;
        ShowRewardPanel();
        co_return;
    }
    m_DailyBonusCount = stored;
    // -1 is a ladder reset with no offer yet; anything else outside the ladder is broken data.
    if (stored < -1 || stored >= steps) {
        ResetWithoutOffer(stored == INT_MIN ? "the stored day is not a number"
                                            : "the stored day is outside the ladder");
    } else if (stored >= 0) {
        MarkClaimed(stored);
        ShowTileChild(stored, 4, true);
    }
    CheckForBonus();
}

void DailyQuests::OnApplicationPause(bool paused) {
    LocalNotificationController* notes = LocalNotificationController::m_Instance.Get();
    if (!notes) return;
    if (!paused) {
        notes->CancelAll();
        return;
    }
    ScheduleReminders();
}

// Closing the window is the desktop's way of leaving: the reminders are set as on a pause.
void DailyQuests::OnApplicationQuit() {
    ScheduleReminders();
}

void DailyQuests::ScheduleReminders() {
    LocalNotificationController* notes = LocalNotificationController::m_Instance.Get();
    if (!notes || Global::m_LastPlayedDate == DateTime::MinValue()) return;
    // Before the progress is read (the first second of the menu) the reference is the one a
    // visit earlier in this process left.
    const DateTime reference =
        m_ProgressRead ? m_ReferenceUtc : UtcOf(Global::m_LastPlayedDate, Global::m_LastPlayedDate.UtcOffsetSeconds());
    const TimeSpan elapsed = DateTime::UtcNow() - reference;
    // Whole seconds; anything beyond a few decades is held there so the delays stay numbers.
    const std::int64_t s =
        std::clamp<std::int64_t>(elapsed.ticks / TimeSpan::kTicksPerSecond, -1'000'000'000, 1'000'000'000);
    if (elapsed < TimeSpan::FromHours(12))
        notes->SendAndroidNotification(ELocalNotification::DailyQuest12, static_cast<int>(43200 - s), T("notify.dailyTitle"),
                                       T("notify.daily12"), 0);
    notes->SendAndroidNotification(ELocalNotification::DailyQuest24, static_cast<int>(86400 - s), T("notify.dailyTitle"),
                                   T("notify.daily24"), 86400);
}

// --- panels ----------------------------------------------------------------------------------

void DailyQuests::OpenDailyQuest() {
    Show(FirstChild(&GetGameObject()), true);
}
void DailyQuests::CloseQuestPanel() {
    Show(FirstChild(&GetGameObject()), false);
}

bool DailyQuests::PanelShown() const {
    const auto shown = [](const GameObject* o) { return o && o->ActiveInHierarchy(); };
    return shown(m_ClaimMenu.Get()) || shown(m_GiftsPanel.Get());
}

void DailyQuests::ShowRewardPanel() {
    if (!StepInLadder(m_DailyBonusCount)) {
        Log::Warning("DailyQuests: day " + std::to_string(m_DailyBonusCount + 1) +
                     " is not on the ladder; nothing is offered");
        return;
    }
    const std::int32_t amount = m_DailyRewards[static_cast<std::size_t>(m_DailyBonusCount)];
    if (m_DoubleStep != m_DailyBonusCount) {
        m_IsDouble = m_DoubleGranted = false;
        m_DoubleStep = m_DailyBonusCount;
    }
    SetText(BodyChild(0), Strings::Format("daily.dayReward", {std::to_string(m_DailyBonusCount + 1)}));
    SetClickable(BodyChild(3), true);
    // A second offer in one visit (the menu left open a day) can be tripled again too.
    SetClickable(BodyChild(4), true);
    SetPulse(BodyChild(4), true);
    SetText(FirstChild(BodyChild(4)), std::to_string(3 * static_cast<std::int64_t>(amount)));
    SetText(BodyChild(1), std::to_string(amount));
    Show(m_ClaimMenu, true);
    // The same step offered again keeps a triple already earned.
    if (m_DoubleGranted) GetDoubleRewrad();
}

void DailyQuests::ClaimReward() {
    if (!StepInLadder(m_DailyBonusCount)) {
        Log::Warning("DailyQuests: no step of the ladder is on offer; nothing is paid");
        Show(m_ClaimMenu, false);
        return;
    }
    StoreProgress(m_DailyBonusCount, m_LocalTime, m_LocalOffset);
    MarkClaimed(m_DailyBonusCount);
    ShowTileChild(m_DailyBonusCount, 4, true);
    ShowTileChild(m_DailyBonusCount, 3, true);
    // Three times only for a video watched to its reward: the flag alone means one was asked for
    // (a claim pressed while it plays pays the plain amount).
    const bool tripled = m_IsDouble && m_DoubleGranted;
    const std::int32_t amount = m_DailyRewards[static_cast<std::size_t>(m_DailyBonusCount)] * (tripled ? 3 : 1);
    if (!InventoryController::m_IsInventoryLoaded) InventoryController::Load();
    InventoryController::m_ObsCoins += amount;
    InventoryController::Save();
    if (MenuController* menu = MenuController::instance.Get()) menu->UpdateCoins();
    Show(m_ClaimMenu, false);
    m_IsDouble = m_DoubleGranted = false;
    m_DoubleStep = -1;
    if (SoundController* sound = SoundController::instance.Get())
        if (SoundProperties* buy = sound->m_BuySound.Get()) buy->PlayThis();
    CheckForBonus();
}

void DailyQuests::DoubleRewardClicked() {
    Invoke(ops::CallDoubleReward, 0.0f);
}

void DailyQuests::CallDoubleReward() {
    if (m_IsDouble) return;
    m_IsDouble = true;
    // ShowRewardVideo on the live controller; without one the failure notice shows at once and
    // the route clears the flag.
    AdsManager::Offer(EAdsZone::DoubleDaily);
}

void DailyQuests::GetDoubleRewrad() {
    if (!StepInLadder(m_DailyBonusCount)) return;
    m_DoubleGranted = true;
    GameObject* button = BodyChild(4);
    SetClickable(button, false);
    SetPulse(button, false);
    if (button) button->GetTransform().SetLocalScale({1, 1, 1});
    SetText(BodyChild(1),
            std::to_string(3 * static_cast<std::int64_t>(m_DailyRewards[static_cast<std::size_t>(m_DailyBonusCount)])));
}

// --- the ladder ------------------------------------------------------------------------------

void DailyQuests::CheckForBonus() {
    const int steps = LadderLength();
    if (steps == 0) return;
    if (m_DailyBonusCount < -1 || m_DailyBonusCount >= steps) ResetWithoutOffer("the day in use is outside the ladder");
    const Now now;
    const TimeSpan elapsed = now.Utc() - m_ReferenceUtc;
    if (elapsed >= kDay) {
        SetText(m_TimeLeftText, "");
        SetText(m_ButtonTimeText, "");
        ShowObjectOf(m_ButtonTimeText, false);
        ShowObjectOf(m_ButtonText, true);
        if (m_DailyBonusCount >= steps - 1)
            CleanProgress();
        else
            ++m_DailyBonusCount;
        Global::m_LastPlayedDate = now.local;
        m_ReferenceUtc = now.Utc();
        if (elapsed < kDay + kDay)
            ShowRewardPanel();
        else
            CleanProgress();  // the streak is broken
        return;
    }
    if (elapsed < TimeSpan{}) {
        // The clock was set back before the last claim. Offering day 1 now, and storing the
        // earlier time, would give a gift at every launch after a small set-back: the ladder
        // starts again, but the next step still waits for the stored moment's countdown.
        if (m_DailyBonusCount != -1) ResetWithoutOffer("the clock is behind the last claim");
        if (-elapsed.TotalHours() > m_SetBackLimitHours) {
            Log::Warning("DailyQuests: the last claim lies more than " +
                         std::to_string(static_cast<int>(m_SetBackLimitHours)) +
                         " hours ahead of the clock; counting from now");
            SetReferenceNow();
            StoreProgress(m_DailyBonusCount, now.local, now.offset);
        }
    }
    const TimeSpan left = (m_ReferenceUtc + kDay) - now.Utc();
    const std::string countdown = FormatCountdown(left);
    SetText(m_TimeLeftText, Strings::Format("daily.nextIn", {countdown}));
    SetText(m_ButtonTimeText, countdown);
    ShowObjectOf(m_ButtonTimeText, true);
    ShowObjectOf(m_ButtonText, false);
    if (!IsInvoking(ops::CheckForBonus)) InvokeRepeating(ops::CheckForBonus, 1.0f, 1.0f);
}

void DailyQuests::CleanProgress() {
    // A menu left open for a day or more (or a clock moved under it) must not count from a
    // visit start that is itself due again: that would reset once more, and again.
    const Now now;
    const TimeSpan sinceVisit = now.Utc() - UtcOf(m_LocalTime, m_LocalOffset);
    if (sinceVisit < TimeSpan{} || sinceVisit >= kDay) {
        m_LocalTime = now.local;
        m_LocalOffset = now.offset;
    }
    m_DailyBonusCount = 0;
    Global::m_LastPlayedDate = m_LocalTime;
    m_ReferenceUtc = UtcOf(m_LocalTime, m_LocalOffset);
    StoreProgress(0, m_LocalTime, m_LocalOffset);
    ResetTiles();
    ShowRewardPanel();
    CheckForBonus();
}

void DailyQuests::ResetWithoutOffer(const char* why) {
    Log::Warning(std::string("DailyQuests: ") + why + "; the ladder starts again from day 1 when the countdown ends");
    m_DailyBonusCount = -1;
    m_IsDouble = m_DoubleGranted = false;
    m_DoubleStep = -1;
    ResetTiles();
    Show(m_ClaimMenu, false);
    const std::int64_t offset = Global::m_LastPlayedDate == DateTime::MinValue()
                                    ? 0
                                    : (Global::m_LastPlayedDate - m_ReferenceUtc).ticks / TimeSpan::kTicksPerSecond;
    // The stored moment stays: only the step is written.
    if (PlayerPrefs::HasKey(keys::LastPlayedDate)) {
        PlayerPrefs::SetInt(keys::DailyBonusCount, -1);
        PlayerPrefs::Save();
    } else {
        StoreProgress(-1, Global::m_LastPlayedDate, offset);
    }
}

void DailyQuests::SetReferenceNow() {
    const Now now;
    Global::m_LastPlayedDate = now.local;
    m_ReferenceUtc = now.Utc();
}

int DailyQuests::LadderLength() const {
    const int steps = std::min<int>(kLadderSteps, static_cast<int>(m_DailyRewards.size()));
    if (static_cast<int>(m_DailyRewards.size()) < kLadderSteps && !m_WarnedShortList) {
        m_WarnedShortList = true;
        Log::Warning("DailyQuests: the reward list has " + std::to_string(m_DailyRewards.size()) + " amounts for " +
                     std::to_string(kLadderSteps) + " days; the ladder ends after day " + std::to_string(steps));
    }
    return steps;
}

void DailyQuests::StoreProgress(std::int32_t count, DateTime local, std::int64_t offsetSeconds) const {
    PlayerPrefs::SetInt(keys::DailyBonusCount, count);
    PlayerPrefs::SetString(keys::LastPlayedDate, Global::m_LocalCulture.FormatGeneralDateTime(local));
    PlayerPrefs::SetString(keys::LastSavedCulture, Global::m_LocalCulture.Name());
    PlayerPrefs::SetInt(keys::LastPlayedUtcOffset, static_cast<std::int32_t>(offsetSeconds));
    PlayerPrefs::Save();
}

// --- tiles -----------------------------------------------------------------------------------

GameObject* DailyQuests::TileChild(int tile, int child) const {
    GameObject* panel = m_GiftsPanel.Get();
    if (!panel || tile < 0 || tile >= panel->GetTransform().ChildCount()) return nullptr;
    Transform& t = *panel->GetTransform().GetChild(tile);
    if (child < 0 || child >= t.ChildCount()) return nullptr;
    return &t.GetChild(child)->GetGameObject();
}

void DailyQuests::ShowTileChild(int tile, int child, bool shown) const {
    Show(TileChild(tile, child), shown);
}

GameObject* DailyQuests::BodyChild(int index) const {
    GameObject* body = FirstChild(m_ClaimMenu.Get());
    if (!body || index >= body->GetTransform().ChildCount()) return nullptr;
    return &body->GetTransform().GetChild(index)->GetGameObject();
}

void DailyQuests::MarkClaimed(int upTo) const {
    for (int i = 0; i <= upTo; ++i) {
        ShowTileChild(i, 2, true);
        ShowTileChild(i, 3, true);
        ShowTileChild(i, 4, false);
        ShowTileChild(i, 5, false);
    }
}

void DailyQuests::ResetTiles() const {
    for (int i = 0; i < kLadderSteps; ++i) {
        ShowTileChild(i, 1, false);
        ShowTileChild(i, 3, false);
        ShowTileChild(i, 4, false);
        ShowTileChild(i, 5, true);
    }
}

const OperationTable& DailyQuests::Operations() const {
    static const OperationTable table = OperationTable::For<DailyQuests>()
                                            .Add("OpenDailyQuest", &DailyQuests::OpenDailyQuest)
                                            .Add("CloseQuestPanel", &DailyQuests::CloseQuestPanel)
                                            .Add("ShowRewardPanel", &DailyQuests::ShowRewardPanel)
                                            .Add("ClaimReward", &DailyQuests::ClaimReward)
                                            .Add("DoubleRewardClicked", &DailyQuests::DoubleRewardClicked)
                                            .Add(ops::CallDoubleReward, &DailyQuests::CallDoubleReward)
                                            .Add("GetDoubleRewrad", &DailyQuests::GetDoubleRewrad)
                                            .Add(ops::CheckForBonus, &DailyQuests::CheckForBonus)
                                            .Add("CleanProgress", &DailyQuests::CleanProgress);
    return table;
}

}  // namespace game
