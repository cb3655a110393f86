#pragma once
// Local notifications: reminders the device shows at a given time, without a server. A
// notification has an id (the game's slot number), a channel, title, text, a small icon, a
// fire time, an optional repeat interval and a text carried back when the player opens it.
// Sending an id that is already scheduled replaces it. The service reports a notification the
// player opened while the game runs through the handler, on the main loop; one that launched
// the game is asked for once at start.
//
// The desktop service (DesktopNotifications.h) keeps the schedule itself and shows entries on
// the desktop's notification server; tests use the scripted service.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/DateTime.h"

namespace engine {

struct NotificationChannel {
    std::string id;
    std::string name;
    int importance = 3;  // the service's default importance
    std::string description;
};

struct LocalNotification {
    int id = 0;
    std::string channel;
    std::string title;
    std::string text;
    std::string smallIcon;
    // An instant (DateTime::UtcNow's kind), so a zone change does not move it.
    DateTime fireTimeUtc;
    // Seconds between repeats; 0 for none.
    std::int64_t repeatSeconds = 0;
    std::string data;

    bool operator==(const LocalNotification&) const = default;
};

class NotificationService {
public:
    using ReceivedHandler = std::function<void(int id, const std::string& data)>;

    virtual ~NotificationService() = default;

    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Told, on the main loop, of each notification the player opens while the game runs.
    virtual void SetReceivedHandler(ReceivedHandler handler) = 0;
    // The id of the notification the game was launched from, if it was.
    virtual std::optional<int> LaunchNotificationId() const = 0;
    virtual void Send(const LocalNotification& notification) = 0;
    // Scheduled or shown.
    virtual void Cancel(int id) = 0;
    virtual void CancelAll() = 0;
    // Once a frame, on the main loop: services that keep their own schedule fire from here.
    virtual void Update() {}
    // The game is about to end: hand whatever is still due later to whoever keeps it while
    // the game is closed. Called once, after every quit hook has run.
    virtual void HandOff() {}

    // The service in use: the one the running engine was given when the program started,
    // else a scripted one that keeps everything in memory (tests, tools).
    static NotificationService& Current();
};

// Remembers what the game asked for; a test plays the player's side (Open) and the launch.
class ScriptedNotificationService : public NotificationService {
public:
    std::vector<NotificationChannel> channels;
    // By id, as the device would keep them.
    std::map<int, LocalNotification> scheduled;
    std::vector<LocalNotification> sent;
    std::vector<int> cancelled;
    int cancelAllCount = 0;
    std::optional<int> launchId;

    void RegisterChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
    void SetReceivedHandler(ReceivedHandler handler) override { handler_ = std::move(handler); }
    std::optional<int> LaunchNotificationId() const override { return launchId; }
    void Send(const LocalNotification& notification) override;
    void Cancel(int id) override;
    void CancelAll() override;

    // The player opens notification `id` while the game runs: the handler hears of it on the
    // next main-loop pass.
    void Open(int id, const std::string& data);
    bool HasHandler() const { return static_cast<bool>(handler_); }

private:
    ReceivedHandler handler_;
};

}  // namespace engine
