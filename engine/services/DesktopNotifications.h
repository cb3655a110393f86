#pragma once
// Local notifications on a Linux desktop. The desktop's notification server (the freedesktop
// protocol on the session D-Bus) can only show a notification now, so the service keeps the
// schedule itself, in a file of the data folder: it fires due entries from the main loop while
// the game runs and, when the game ends, hands each entry to the user's service manager as a
// one-shot timer that runs the game's program with --send-notification N. A repeating entry
// is re-armed to its next future time, never to a burst of the repeats it missed. Without a
// session bus or a user service manager it logs once, keeps the schedule and the game plays on.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/services/LocalNotifications.h"

namespace engine {

// --- running a program -----------------------------------------------------------------------

struct CommandResult {
    bool started = false;  // false: the program could not be run at all (not installed)
    int exitCode = -1;
    std::string errorText;  // the start of what it wrote to stderr
};
// Runs argv[0] (looked up on PATH) with the argument list, no shell between, and waits for it.
using CommandRunner = std::function<CommandResult(const std::vector<std::string>& argv)>;
CommandResult RunCommand(const std::vector<std::string>& argv);

// --- timers of the user's service manager ----------------------------------------------------

class ServiceManagerTimers {
public:
    virtual ~ServiceManagerTimers() = default;
    // Runs `command` at the instant, and every `repeatSeconds` after it when that is above 0,
    // while no game runs; false when there is no service manager to keep it (or it refused).
    virtual bool Start(int slot, DateTime fireTimeUtc, std::int64_t repeatSeconds,
                       const std::vector<std::string>& command) = 0;
    virtual void Stop(int slot) = 0;
};

// systemd's user manager: one transient timer per slot, its unit named from the slot number
// alone (nothing a file or a message says reaches the name).
class SystemdUserTimers : public ServiceManagerTimers {
public:
    explicit SystemdUserTimers(CommandRunner runner = RunCommand) : runner_(std::move(runner)) {}
    bool Start(int slot, DateTime fireTimeUtc, std::int64_t repeatSeconds,
               const std::vector<std::string>& command) override;
    void Stop(int slot) override;

    static std::string UnitName(int slot);
    // "2026-12-25 01:00:00 UTC": the calendar form systemd reads, in UTC so no zone moves it.
    static std::string CalendarTime(DateTime utc);

private:
    CommandRunner runner_;
};

// --- the notification server on the bus ------------------------------------------------------

class NotificationBus;

struct DesktopNotificationOptions {
    // The schedule; notifications.json of the data folder by default.
    std::filesystem::path scheduleFile;
    bool useBus = true;
    // Empty: the session bus of the environment.
    std::string busAddress;
    // Null: the schedule waits in its file for the next start.
    std::shared_ptr<ServiceManagerTimers> timers;
    // The program and its arguments before the slot number, for the timers:
    // {"/usr/bin/curlshot", "--send-notification"}.
    std::vector<std::string> wakeCommand;
    // The desktop's name of the installed icon and desktop entry ("curlshot"); empty: the
    // notification's own icon name, and no entry.
    std::string desktopIcon;
    std::string desktopEntry;
    // The sender a notification server shows ("Curlshot"); empty: the notification's channel.
    std::string appName;
    // Ids from 0 to slotCount - 1 are the game's; others are refused.
    int slotCount = 8;
    // The game takes its timers back when it starts; the sender a timer runs leaves the
    // others alone.
    bool takeOverTimers = true;
};

class DesktopNotificationService : public NotificationService {
public:
    static constexpr const char* kScheduleFileName = "notifications.json";
    // A schedule file larger than this is not the game's.
    static constexpr std::size_t kMaxScheduleBytes = 256 * 1024;

    explicit DesktopNotificationService(DesktopNotificationOptions options);
    ~DesktopNotificationService() override;

    void RegisterChannel(const NotificationChannel& channel) override;
    void SetReceivedHandler(ReceivedHandler handler) override { handler_ = std::move(handler); }
    std::optional<int> LaunchNotificationId() const override { return launchId_; }
    void Send(const LocalNotification& notification) override;
    void Cancel(int id) override;
    void CancelAll() override;
    void Update() override;
    void HandOff() override;

    // The game was started from notification `id` (--opened-from-notification); false,
    // logged, for an id that is no slot.
    bool SetLaunchNotification(int id);
    const std::vector<LocalNotification>& Schedule() const { return schedule_; }
    bool BusConnected() const { return bus_ != nullptr; }
    // Reads the bus now, waiting up to `timeoutMs` for something to arrive (tests, the sender).
    void PollBus(int timeoutMs);

    // The work of --send-notification N, in a process of its own started by a timer: shows
    // entry N of the schedule now, moves a repeat on to its next time (its timer repeats by
    // itself) or drops a one-off, then waits up to `waitSeconds` for the player to open or
    // dismiss it. Returns whether the player opened it. An id that is no slot or not in the
    // schedule is logged.
    bool SendScheduledNow(int id, int waitSeconds);

private:
    void Load();
    void Save() const;
    void Show(const LocalNotification& n);
    void StopHandedOff();
    bool Due(const LocalNotification& n, DateTime now) const { return n.fireTimeUtc <= now; }
    // Next fire time after `now` of a repeating entry, or none for a one-off.
    static std::optional<DateTime> NextAfter(const LocalNotification& n, DateTime now);
    std::string DataOf(int slot) const {
        auto it = lastShown_.find(slot);
        return it == lastShown_.end() ? std::string() : it->second;
    }
    bool IsSlot(int id) const { return id >= 0 && id < options_.slotCount; }

    DesktopNotificationOptions options_;
    std::unique_ptr<NotificationBus> bus_;
    std::vector<NotificationChannel> channels_;
    std::vector<LocalNotification> schedule_;
    // Slots whose timers the service manager holds (written with the schedule).
    std::set<int> handedOff_;
    // The server's id of what each slot shows now, to replace or close it.
    std::vector<std::uint32_t> shown_;
    // The serial of each slot's Notify call still waiting for the server's id.
    std::map<int, std::uint32_t> pendingSerials_;
    // The data each slot's notification on screen carries back when opened.
    std::map<int, std::string> lastShown_;
    std::optional<int> launchId_;
    ReceivedHandler handler_;
    bool opened_ = false;  // SendScheduledNow: the player opened it
    bool closed_ = false;  // SendScheduledNow: it is gone from the screen
};

}  // namespace engine
