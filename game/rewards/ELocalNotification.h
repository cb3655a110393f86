#pragma once
// Notification slots; the number is the notification's id on the device. Only the two daily
// reminders are scheduled by the game.
#include <optional>
#include <string_view>

namespace game {

enum class ELocalNotification : int {
    DailyGift = 0,
    day2 = 1,
    day7 = 2,
    day20 = 3,
    day30 = 4,
    day45 = 5,
    DailyQuest12 = 6,
    DailyQuest24 = 7,
    Count = 8,
};

// The slot's name, which its notification carries back ("DailyQuest24"); empty for no slot.
std::string_view ELocalNotificationName(ELocalNotification slot);
// The slot with that id; none for an id outside the slots (Count is no slot).
std::optional<ELocalNotification> ELocalNotificationFromId(long long id);

}  // namespace game
