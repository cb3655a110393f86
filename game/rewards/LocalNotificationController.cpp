/*
 * Maps each notification slot to one number that serves as the id of the scheduled notification,
 * so an id reported by the service can be checked against the slots. Sending fills in a
 * LocalNotification and hands it to NotificationService::Current(); an opened notification comes
 * back either as the launch id read once in InitAndroidNotifications or through the received
 * handler. Both ways end in Global::m_PushRewardID, and an id outside the slots leaves that value
 * as it was. OnStart must have run before the handler is in place.
 */
#include "game/rewards/LocalNotificationController.h"

#include "engine/services/LocalNotifications.h"
#include "game/util/Global.h"

namespace game {

using namespace engine;

std::string_view ELocalNotificationName(ELocalNotification slot) {
    switch (slot) {
        case ELocalNotification::DailyGift:
            return "DailyGift";
        case ELocalNotification::day2:
            return "day2";
        case ELocalNotification::day7:
            return "day7";
        case ELocalNotification::day20:
            return "day20";
        case ELocalNotification::day30:
            return "day30";
        case ELocalNotification::day45:
            return "day45";
        case ELocalNotification::DailyQuest12:
            return "DailyQuest12";
        case ELocalNotification::DailyQuest24:
            return "DailyQuest24";
        case ELocalNotification::Count:
            break;
    }
    // Reached for Count and for a value outside the enumeration; both give an empty view. With no
    // default case, a compiler that warns about unhandled enumerators can point out a new slot
    // that has no name.
    return {};
}

// The wide parameter lets any int id be compared without narrowing. Negative ids and ids from
// Count upwards give nullopt; the cast relies on the slots being numbered from 0 without gaps.
std::optional<ELocalNotification> ELocalNotificationFromId(long long id) {
    if (id < 0 || id >= static_cast<int>(ELocalNotification::Count)) return std::nullopt;
    return static_cast<ELocalNotification>(id);
}

void LocalNotificationController::OnStart() {
    GameObject::DontDestroyOnLoad(GetGameObject());
    GetGameObject().name = "LocalNotificationController";
    InitAndroidNotifications();
}

void LocalNotificationController::OnUpdate() {
    NotificationService::Current().Update();
}

void LocalNotificationController::InitAndroidNotifications() {
    NotificationService& service = NotificationService::Current();
    service.RegisterChannel({kChannelId, kChannelName, 3, kChannelDescription});
    // The handler can outlive this component, so it holds a weak handle and does nothing once the
    // component is gone.
    Handle<LocalNotificationController> self(this);
    service.SetReceivedHandler([self](int id, const std::string&) {
        if (LocalNotificationController* c = self.Get()) c->OnNotificationReceived(id);
    });
    if (std::optional<int> launch = service.LaunchNotificationId()) {
        FAIL_IF(!ELocalNotificationFromId(*launch), Warning,
                "Notifications: the game was opened from notification " + std::to_string(*launch) +
                    ", which is no slot; ignored");
        Log::Info("From Clear App Run " + std::to_string(*launch));
        Global::m_PushRewardID = *launch;
    }
}

void LocalNotificationController::SendAndroidNotification(ELocalNotification Zone, int delay, const std::string& title,
                                                          const std::string& message, int timeOut) {
    if (!ELocalNotificationFromId(static_cast<int>(Zone))) {
        Log::Warning("Notifications: slot " + std::to_string(static_cast<int>(Zone)) + " is no slot; nothing is sent");
        return;
    }
    LocalNotification n;
    // CancelNotification passes this same number, so a slot can be cancelled without keeping any
    // record of what was sent.
    n.id = static_cast<int>(Zone);
    n.channel = kChannelId;
    n.title = title;
    n.text = message;
    n.smallIcon = kSmallIcon;
    // The delay counts from now whatever the zone: the fire time is an instant.
    n.fireTimeUtc = DateTime::UtcNow() + TimeSpan::FromSeconds(delay);
    // A zero or negative timeOut is stored as 0: 3600 stays 3600, while -5 becomes 0.
    n.repeatSeconds = timeOut > 0 ? timeOut : 0;
    n.data = std::string(ELocalNotificationName(Zone));
    NotificationService::Current().Send(n);
}

void LocalNotificationController::SendNotification(ELocalNotification Zone, int delay, const std::string& title,
                                                   const std::string& message, int timeOut) {
    SendAndroidNotification(Zone, delay, title, message, timeOut);
}

void LocalNotificationController::CancelAll() {
    NotificationService::Current().CancelAll();
}

void LocalNotificationController::CancelNotification(ELocalNotification Zone) {
    if (!ELocalNotificationFromId(static_cast<int>(Zone))) return;
    NotificationService::Current().Cancel(static_cast<int>(Zone));
}

void LocalNotificationController::OnNotificationReceived(int id) {
    FAIL_IF(!ELocalNotificationFromId(id), Warning,
            "Notifications: an opened notification with id " + std::to_string(id) + ", which is no slot, is ignored");
    Log::Info("From Running App Push Click " + std::to_string(id));
    Global::m_PushRewardID = id;
}

}  // namespace game
