/*
 * Holds the program's one notification service behind a mutex and implements the scripted service,
 * which records calls in memory. Open plays the player's tap by posting the handler to the main
 * loop.
 */
#include "engine/services/LocalNotifications.h"

#include <mutex>

#include "engine/core/Engine.h"

namespace engine {

namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<NotificationService> service;
};

Slot& Shared() {
    static Slot slot;
    return slot;
}

}  // namespace

std::shared_ptr<NotificationService> NotificationService::CurrentShared() {
    Slot& slot = Shared();
    std::lock_guard lock(slot.mutex);
    // After SetCurrent with null, the next call makes a fresh scripted service with empty records.
    if (!slot.service) slot.service = std::make_shared<ScriptedNotificationService>();
    return slot.service;
}

NotificationService& NotificationService::Current() {
    // The reference does not keep the service alive; hold CurrentShared when SetCurrent may run
    // meanwhile.
    return *CurrentShared();
}

void NotificationService::SetCurrent(std::shared_ptr<NotificationService> service) {
    Slot& slot = Shared();
    std::lock_guard lock(slot.mutex);
    slot.service = std::move(service);
}

void ScriptedNotificationService::Send(const LocalNotification& notification) {
    sent.push_back(notification);
    // Sending id 7 twice leaves one entry here but two in `sent`.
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
    // The copy fixes which handler runs, even if another is set before the post is delivered.
    ReceivedHandler handler = handler_;
    MainThread::Post([handler, id, data] { handler(id, data); });
}

}  // namespace engine
