/*
 * Keeps the scripted service's records: sent and cancelled grow as a history, while scheduled
 * holds what is still due.
 */
#include "engine/services/LocalNotifications.h"

#include "engine/core/Engine.h"

namespace engine {

NotificationService& NotificationService::Current() {
    return Engine::Current().ProvidedOr<NotificationService, ScriptedNotificationService>();
}

void ScriptedNotificationService::Send(const LocalNotification& notification) {
    sent.push_back(notification);
    scheduled[notification.id] = notification;
}

void ScriptedNotificationService::Cancel(int id) {
    cancelled.push_back(id);
    scheduled.erase(id);
}

void ScriptedNotificationService::CancelAll() {
    ++cancelAllCount;
    scheduled.clear();
}

void ScriptedNotificationService::Open(int id, const std::string& data) {
    if (!handler_) return;
    // The posted call holds its own copy, so a handler replaced before it runs does not change who
    // hears of this one.
    ReceivedHandler handler = handler_;
    MainThread::Post([handler, id, data] { handler(id, data); });
}

}  // namespace engine
