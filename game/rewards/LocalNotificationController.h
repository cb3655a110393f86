#pragma once
// The long-lived controller of local notifications: registers the "Main" channel when it
// starts, schedules and cancels notifications by slot, and records the id of a notification
// through which the player opened the game (Global::m_PushRewardID). The service behind it is
// engine::NotificationService::Current(), chosen when the program starts.
#include <string>

#include "engine/core/Core.h"
#include "game/rewards/ELocalNotification.h"

namespace game {

class LocalNotificationController : public engine::Component {
public:
    static inline engine::Handle<LocalNotificationController> m_Instance;

    static constexpr const char* kChannelId = "Main";
    static constexpr const char* kChannelName = "Android Channel";
    static constexpr const char* kChannelDescription = "Generic notifications";
    static constexpr const char* kSmallIcon = "iconpush";

    void OnCreate() override { m_Instance = this; }
    void OnStart() override;
    void OnUpdate() override;

    void InitAndroidNotifications();
    void SendAndroidNotification(ELocalNotification Zone, int delay, const std::string& title,
                                 const std::string& message, int timeOut);
    void SendNotification(ELocalNotification Zone, int delay, const std::string& title, const std::string& message,
                          int timeOut);
    void CancelAll();
    void CancelNotification(ELocalNotification Zone);
    // A notification the player opened while the game runs; an id that is no slot is refused.
    void OnNotificationReceived(int id);
};

}  // namespace game
