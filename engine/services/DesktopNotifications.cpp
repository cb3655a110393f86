/*
 * Keeps reminders in a JSON schedule file, shows the due ones through the desktop's notification
 * server over D-Bus, and leaves the rest to systemd user timers when the game goes away. A slot
 * number ties it together: it names the timer unit, indexes shown_ and keys the pending replies.
 * Send and Cancel edit the schedule and save it; Update reads the bus, then shows what is due.
 * Show does not wait for the server: it stores the call's serial, and a later PollBus turns the
 * reply into the id needed to replace, close or recognise the notification. HandOff marks the
 * slots it starts timers for, and the next constructor reads those marks to stop them.
 */
#include "engine/services/DesktopNotifications.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FileWriter.h"
#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/storage/DataFolder.h"

// Passed unchanged to spawned programs: systemd-run and systemctl find the user's service manager
// and bus through variables such as XDG_RUNTIME_DIR.
extern char** environ;

namespace engine {

using nlohmann::json;

namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kBusPath = "/org/freedesktop/Notifications";
// The match rules in NotificationBus::Connect spell this interface out again, so a change here has
// to be made there too.
constexpr const char* kBusInterface = "org.freedesktop.Notifications";
// Unix seconds of 0001-01-01, for instants kept as Unix time in the schedule file.
constexpr std::int64_t kUnixEpochSeconds = 719162LL * 86400;
// A repeat shorter than a minute would keep the desktop busy; longer than a year is a typo.
constexpr std::int64_t kMinRepeatSeconds = 60;
// 366 days, so that a yearly repeat across a leap year still passes.
constexpr std::int64_t kMaxRepeatSeconds = 366LL * 86400;
// Texts of a notification are short; anything longer is cut.
constexpr std::size_t kMaxText = 1000;

// Ticks count from 0001-01-01, so they are cut to whole seconds and shifted by 719162 days
// (62135596800 s); 1970-01-01 gives 0. A fraction of a second is lost, so a time read back from
// the file can be up to a second earlier.
std::int64_t ToUnix(DateTime utc) {
    return utc.Ticks() / TimeSpan::kTicksPerSecond - kUnixEpochSeconds;
}
// The multiplication can overflow for wild input; Load therefore checks the range before it calls
// this.
DateTime FromUnix(std::int64_t s) {
    return DateTime::FromTicks((s + kUnixEpochSeconds) * TimeSpan::kTicksPerSecond);
}

// Each "no one to hand it to" is said once per process; a game that runs for hours would
// otherwise repeat it at every pause.
LogOnce g_saidNoBus;
LogOnce g_saidNoTimers;

// Cuts a text to at most `max` bytes without splitting a character.
void CutUtf8(std::string& text, std::size_t max) {
    if (text.size() <= max) return;
    // text[end] is the first byte to go, and it exists because the size is above max. If it
    // continues a character, the cut moves back to that character's lead byte. With max 1000 and a
    // two-byte character at bytes 999 and 1000, end goes from 1000 to 999 and the whole character
    // is dropped.
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

// The bus takes only valid UTF-8 (libdbus aborts the program on anything else): a text that
// is not keeps its ASCII.
std::string BusText(const std::string& text) {
    // The check reads up to the first NUL, which is also where the c_str() pointers given to
    // libdbus end.
    if (dbus_validate_utf8(text.c_str(), nullptr)) return text;
    std::string ascii;
    // Bytes from 0x80 up are dropped, so a Latin-1 "Café" becomes "Caf". A text without any ASCII
    // becomes empty, which makes Notify leave out a hint.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x80) ascii += c;
    return ascii;
}

// The pointers borrow from `args`, which must outlive the result and stay unchanged. The closing
// null is what posix_spawnp takes as the end of the list.
std::vector<char*> ArgvOf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

// --- running a program -----------------------------------------------------------------------

CommandResult RunCommand(const std::vector<std::string>& args) {
    // Runs a program found on the PATH without a shell, so arguments need no quoting, and blocks
    // until it ends. `started` stays false when it could not be launched, with the system's reason
    // in errorText; otherwise errorText is the first line of the program's stderr.
    CommandResult result;
    if (args.empty()) return result;
    int err[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made on descriptor 2 by
    // adddup2 does not carry the flag and stays open there.
    if (pipe2(err, O_CLOEXEC) != 0) {
        result.errorText = std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv = ArgvOf(args);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the read loop: while it is open, read would not
    // report the end of the stream and the loop would hang.
    close(err[1]);
    if (rc != 0) {
        close(err[0]);
        result.errorText = std::strerror(rc);
        return result;
    }
    result.started = true;
    char buffer[512];
    ssize_t n;
    // Reading goes on after the text is full, or a talkative child would block on a full pipe and
    // not exit. The size is tested before the append, so the text can reach 1999 + 512 = 2511
    // bytes.
    while ((n = read(err[0], buffer, sizeof buffer)) > 0)
        if (result.errorText.size() < 2000) result.errorText.append(buffer, static_cast<std::size_t>(n));
    close(err[0]);
    int status = 0;
    // A signal can interrupt the wait; without the retry the status would be read as 0 and the
    // child left unreaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal is reported the way shells do it: signal 9 gives 128 + 9 = 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (const auto eol = result.errorText.find('\n'); eol != std::string::npos) result.errorText.resize(eol);
    return result;
}

// --- systemd user timers ---------------------------------------------------------------------

std::string SystemdUserTimers::UnitName(int slot) {
    return "curlshot-notification-" + std::to_string(slot);
}

// Gives for example "2031-03-09 07:05:00 UTC". The suffix matters: without it systemd reads the
// time in the machine's local zone.
std::string SystemdUserTimers::CalendarTime(DateTime utc) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", utc.Year(), utc.Month(), utc.Day(),
                  utc.Hour(), utc.Minute(), utc.Second());
    return text;
}

bool SystemdUserTimers::Start(int slot, DateTime fireTimeUtc, std::int64_t repeatSeconds,
                              const std::vector<std::string>& command) {
    // A timer of the same name left from an earlier run would make the new one fail.
    Stop(slot);
    // --collect unloads the unit even after a failure, which frees its name for the next reminder
    // of the slot. AccuracySec replaces systemd's default slack of a minute. The calendar time
    // carries a full date, so by itself it elapses once.
    std::vector<std::string> args = {"systemd-run",
                                     "--user",
                                     "--quiet",
                                     "--collect",
                                     "--unit=" + UnitName(slot),
                                     "--on-calendar=" + CalendarTime(fireTimeUtc),
                                     "--timer-property=AccuracySec=1s"};
    // The timer repeats itself: the command it runs holds the unit's name while it waits for a
    // click, so it could not start the next one.
    if (repeatSeconds > 0) args.push_back("--timer-property=OnUnitActiveSec=" + std::to_string(repeatSeconds) + "s");
    // Ends systemd-run's own options, so that the options of `command` are not taken for them.
    args.push_back("--");
    args.insert(args.end(), command.begin(), command.end());
    // With a timer option systemd-run returns once the timer is set up; it does not wait for the
    // command to run.
    const CommandResult r = runner_(args);
    if (r.started && r.exitCode == 0) return true;
    g_saidNoTimers.Warning("Notifications: no user service manager to keep the reminders while the game is closed (" +
                           (r.started ? "systemd-run: " + Log::Quote(r.errorText) : "systemd-run: " + r.errorText) +
                           "); they wait for the next start");
    return false;
}

// Stops the .timer and not the service it starts, so a command that is already running goes on.
// The result is ignored because having no such timer is the usual case.
void SystemdUserTimers::Stop(int slot) {
    runner_({"systemctl", "--user", "--quiet", "stop", UnitName(slot) + ".timer"});
}

// --- the bus ---------------------------------------------------------------------------------

class NotificationBus {
public:
    // Called from inside Poll, on the thread that polls; an empty function is skipped. `serial` is
    // the number Notify returned, `serverId` the id the notification server gave.
    struct Events {
        std::function<void(std::uint32_t serial, std::uint32_t serverId)> notified;
        std::function<void(std::uint32_t serverId, const std::string& action)> action;
        std::function<void(std::uint32_t serverId)> closed;
    };

    // An empty address means the session bus of the environment. On failure the result is null and
    // `error` says why; both failure paths leave no connection behind.
    static std::unique_ptr<NotificationBus> Connect(std::string address, std::string& error) {
        if (address.empty()) {
            const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            if (!env || !*env) {
                error = "DBUS_SESSION_BUS_ADDRESS is not set";
                return nullptr;
            }
            address = env;
        }
        dbus_threads_init_default();
        DBusError err;
        dbus_error_init(&err);
        // A private connection belongs to this object alone. libdbus forbids closing a shared one,
        // which other code in the process might be using.
        DBusConnection* c = dbus_connection_open_private(address.c_str(), &err);
        // Opening by address is just the transport; the bus accepts other messages after this
        // registration has given the connection its name.
        if (c && !dbus_bus_register(c, &err)) {
            dbus_connection_close(c);
            dbus_connection_unref(c);
            c = nullptr;
        }
        if (!c) {
            error = err.message ? err.message : "cannot connect";
            dbus_error_free(&err);
            return nullptr;
        }
        // Losing the bus must not end the game. With this off, a lost connection just makes
        // Connected() false, which Update and SendScheduledNow look at.
        dbus_connection_set_exit_on_disconnect(c, FALSE);
        // Broadcast signals arrive for the rules added here. They cover other programs'
        // notifications too, so the receivers in PollBus compare ids. The null error makes the
        // call return without waiting for the bus to answer.
        dbus_bus_add_match(c, "type='signal',interface='org.freedesktop.Notifications',member='ActionInvoked'",
                           nullptr);
        dbus_bus_add_match(c, "type='signal',interface='org.freedesktop.Notifications',member='NotificationClosed'",
                           nullptr);
        dbus_connection_flush(c);
        return std::unique_ptr<NotificationBus>(new NotificationBus(c));
    }

    ~NotificationBus() {
        // A private connection has to be closed before its last reference is dropped.
        dbus_connection_close(c_);
        dbus_connection_unref(c_);
    }

    bool Connected() const { return dbus_connection_get_is_connected(c_); }

    // Sends Notify; the server's id comes back through Events::notified with this serial.
    // Hints are text values (category, desktop-entry); an empty one is left out.
    std::uint32_t Notify(const std::string& appName, std::uint32_t replaces, const std::string& icon,
                         const std::string& summary, const std::string& body,
                         const std::vector<std::pair<std::string, std::string>>& hints) {
        DBusMessage* m = dbus_message_new_method_call(kBusName, kBusPath, kBusInterface, "Notify");
        // 0 is not a valid D-Bus serial, so callers can store it as "no reply awaited".
        if (!m) return 0;
        DBusMessageIter it, sub, entry, var;
        dbus_message_iter_init_append(m, &it);
        // The pointers below point into these strings, so the array must live until they are
        // appended. Arguments are appended in the order of Notify's signature, susssasa{sv}i; a
        // changed order or type makes the server refuse the call.
        const std::string texts[] = {BusText(appName), BusText(icon), BusText(summary), BusText(body)};
        const char* app = texts[0].c_str();
        const char* ic = texts[1].c_str();
        const char* su = texts[2].c_str();
        const char* bo = texts[3].c_str();
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &app);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &ic);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &su);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &bo);
        // The "default" action is the click on the notification itself.
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &sub);
        // Actions go as pairs of key and label. The key comes back in ActionInvoked, and PollBus
        // compares it with "default".
        const char* actions[] = {"default", "Open"};
        for (const char* a : actions) dbus_message_iter_append_basic(&sub, DBUS_TYPE_STRING, &a);
        dbus_message_iter_close_container(&it, &sub);
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &sub);
        for (const auto& [name, raw] : hints) {
            const std::string value = BusText(raw);
            if (value.empty()) continue;
            const char* key = name.c_str();
            const char* text = value.c_str();
            // A hint is a dictionary entry of a key and a variant holding a string. Containers
            // must be closed from the innermost outwards before the next hint begins.
            dbus_message_iter_open_container(&sub, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &var);
            dbus_message_iter_append_basic(&var, DBUS_TYPE_STRING, &text);
            dbus_message_iter_close_container(&entry, &var);
            dbus_message_iter_close_container(&sub, &entry);
        }
        dbus_message_iter_close_container(&it, &sub);
        const dbus_int32_t expire = -1;  // the server's own choice
        dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &expire);
        dbus_uint32_t serial = 0;
        // Sends without waiting for the answer, so a slow server does not stall the game loop. The
        // message gets its serial here.
        dbus_connection_send(c_, m, &serial);
        dbus_connection_flush(c_);
        dbus_message_unref(m);
        return serial;
    }

    void Close(std::uint32_t serverId) {
        DBusMessage* m = dbus_message_new_method_call(kBusName, kBusPath, kBusInterface, "CloseNotification");
        if (!m) return;
        dbus_message_append_args(m, DBUS_TYPE_UINT32, &serverId, DBUS_TYPE_INVALID);
        // No answer is wanted, so closing a notification that is already gone does not come back
        // as an error to log.
        dbus_message_set_no_reply(m, TRUE);
        dbus_connection_send(c_, m, nullptr);
        dbus_connection_flush(c_);
        dbus_message_unref(m);
    }

    // Reads what has arrived (waiting up to timeoutMs for the first of it) and reports it.
    void Poll(int timeoutMs, const Events& events) {
        // A timeout of 0 takes what is there and returns at once. Messages are popped straight
        // from the queue, without libdbus's own dispatching, so replies to Notify show up here as
        // ordinary messages.
        if (!dbus_connection_read_write(c_, timeoutMs)) return;
        while (DBusMessage* m = dbus_connection_pop_message(c_)) {
            Handle(m, events);
            dbus_message_unref(m);
        }
    }

private:
    explicit NotificationBus(DBusConnection* c) : c_(c) {}

    static void Handle(DBusMessage* m, const Events& events) {
        const int type = dbus_message_get_type(m);
        if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
            dbus_uint32_t id = 0;
            // A reply without an unsigned number in front fails this read and is passed over.
            if (dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID) && events.notified)
                events.notified(dbus_message_get_reply_serial(m), id);
        } else if (type == DBUS_MESSAGE_TYPE_ERROR) {
            const char* name = dbus_message_get_error_name(m);
            Log::Warning(std::string("Notifications: the notification server refused: ") +
                         Log::Quote(name ? name : "?"));
        } else if (type == DBUS_MESSAGE_TYPE_SIGNAL) {
            dbus_uint32_t id = 0;
            if (dbus_message_is_signal(m, kBusInterface, "ActionInvoked")) {
                // Points into the message, which Poll releases after Handle; the callback receives
                // a std::string copy.
                const char* action = nullptr;
                if (dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &action,
                                          DBUS_TYPE_INVALID) &&
                    events.action)
                    events.action(id, action ? action : "");
            } else if (dbus_message_is_signal(m, kBusInterface, "NotificationClosed")) {
                dbus_uint32_t reason = 0;
                if (dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32, &reason,
                                          DBUS_TYPE_INVALID) &&
                    events.closed)
                    events.closed(id);
            }
        }
    }

    DBusConnection* c_;
};

// --- the service -----------------------------------------------------------------------------

DesktopNotificationService::DesktopNotificationService(DesktopNotificationOptions options)
    : options_(std::move(options)), shown_(static_cast<std::size_t>(std::max(options_.slotCount, 0)), 0) {
    if (options_.scheduleFile.empty()) options_.scheduleFile = DataFolder::Path() / kScheduleFileName;
    // Needs the path set above and fills handedOff_ from the file, which StopHandedOff at the end
    // relies on.
    Load();
    if (options_.useBus) {
        std::string error;
        bus_ = NotificationBus::Connect(options_.busAddress, error);
        if (!bus_)
            g_saidNoBus.Warning("Notifications: no session bus (" + Log::Quote(error) +
                                "); reminders are kept and shown at a later start");
    }
    // While the game runs it fires the schedule itself; timers left from the last close would
    // show the same reminders a second time.
    if (options_.takeOverTimers) StopHandedOff();
}

// Defined here because deleting bus_ needs the complete NotificationBus. Nothing is saved or
// handed to timers at this point: changes are saved as they are made, and HandOff has to be called
// beforehand.
DesktopNotificationService::~DesktopNotificationService() = default;

// An id is kept once: registering it again replaces the channel in place.
void DesktopNotificationService::RegisterChannel(const NotificationChannel& channel) {
    for (NotificationChannel& c : channels_)
        if (c.id == channel.id) {
            c = channel;
            return;
        }
    channels_.push_back(channel);
}

bool DesktopNotificationService::SetLaunchNotification(int id) {
    FAIL_IF_V(!IsSlot(id), false, Warning,
              "Notifications: a launch from notification " + std::to_string(id) + ", which is no slot, is ignored");
    launchId_ = id;
    return true;
}

// Puts the notification into the schedule and saves it; showing it is left to Update or to a
// timer.
void DesktopNotificationService::Send(const LocalNotification& notification) {
    FAIL_IF(!IsSlot(notification.id), Warning,
            "Notifications: id " + std::to_string(notification.id) + " is no slot; the notification is not sent");
    LocalNotification n = notification;
    // 0 means no repeat and passes silently. 59 or a negative number is logged and becomes 0,
    // while 60 is kept.
    if (n.repeatSeconds != 0 && (n.repeatSeconds < kMinRepeatSeconds || n.repeatSeconds > kMaxRepeatSeconds)) {
        Log::Warning("Notifications: a repeat every " + std::to_string(n.repeatSeconds) + " s for notification " +
                     std::to_string(n.id) + " is outside 60 s to a year; it is sent once");
        n.repeatSeconds = 0;
    }
    for (std::string* text : {&n.title, &n.text, &n.data}) CutUtf8(*text, kMaxText);
    // A slot holds one reminder, so a new one replaces what was scheduled there.
    std::erase_if(schedule_, [&](const LocalNotification& e) { return e.id == n.id; });
    schedule_.push_back(n);
    Save();
}

void DesktopNotificationService::Cancel(int id) {
    if (!IsSlot(id)) return;
    std::erase_if(schedule_, [&](const LocalNotification& e) { return e.id == id; });
    // The erase comes first in the condition, so the mark is removed even when there is no timer
    // object to stop.
    if (handedOff_.erase(id) && options_.timers) options_.timers->Stop(id);
    // A reference, so that setting it to 0 clears the slot in shown_. Later signals for the old
    // server id then match no slot.
    if (std::uint32_t& server = shown_[static_cast<std::size_t>(id)]; server != 0) {
        if (bus_) bus_->Close(server);
        server = 0;
    }
    Save();
}

void DesktopNotificationService::CancelAll() {
    // Goes over the slots rather than the schedule, because a one-off reminder still on the screen
    // has already left schedule_.
    for (int id = 0; id < options_.slotCount; ++id) {
        if (handedOff_.count(id) && options_.timers) options_.timers->Stop(id);
        if (std::uint32_t& server = shown_[static_cast<std::size_t>(id)]; server != 0) {
            if (bus_) bus_->Close(server);
            server = 0;
        }
    }
    handedOff_.clear();
    schedule_.clear();
    Save();
}

std::optional<DateTime> DesktopNotificationService::NextAfter(const LocalNotification& n, DateTime now) {
    if (n.repeatSeconds <= 0) return std::nullopt;
    const std::int64_t step = n.repeatSeconds * TimeSpan::kTicksPerSecond;
    const std::int64_t behind = now.Ticks() - n.fireTimeUtc.Ticks();
    // Whole steps already passed, plus one, so the result lies after `now` and missed repeats are
    // skipped instead of shown in a burst. With a repeat of 60 s, a time of 12:00:00 and now
    // 12:02:30: 150 / 60 + 1 = 3 steps, giving 12:03:00. At exactly 12:02:00 it is also 3. A time
    // still ahead moves one step.
    const std::int64_t steps = behind < 0 ? 1 : behind / step + 1;
    return n.fireTimeUtc + TimeSpan{steps * step};
}

void DesktopNotificationService::Update() {
    if (bus_ && !bus_->Connected()) {
        bus_.reset();
        Log::Warning("Notifications: the session bus went away; reminders are kept and shown at a later start");
    }
    // Read before showing, so that ids and closings that have arrived are known when Show picks
    // the notification to replace.
    if (bus_) PollBus(0);
    if (!bus_) return;  // kept for a start that can show them
    const DateTime now = DateTime::UtcNow();
    bool changed = false;
    // The index stays put after an erase, since the next entry has moved into its place. `n`
    // refers into the vector and must not be used after that erase.
    for (std::size_t i = 0; i < schedule_.size();) {
        LocalNotification& n = schedule_[i];
        if (!Due(n, now)) {
            ++i;
            continue;
        }
        Show(n);
        changed = true;
        if (auto next = NextAfter(n, now)) {
            n.fireTimeUtc = *next;
            ++i;
        } else {
            schedule_.erase(schedule_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // One write for the whole pass, and none when nothing was due, as this runs again and again.
    if (changed) Save();
}

void DesktopNotificationService::PollBus(int timeoutMs) {
    if (!bus_) return;
    NotificationBus::Events events;
    events.notified = [this](std::uint32_t serial, std::uint32_t serverId) {
        (void)serial;
        // Replies come in the order of the calls; the newest call of a slot waits for its id.
        for (auto& [slot, pending] : pendingSerials_)
            if (pending == serial) {
                // A slot sent twice in a row, with serials 7 and then 9, has 9 pending: the reply
                // to 7 matches nothing and the reply to 9 sets the id.
                shown_[static_cast<std::size_t>(slot)] = serverId;
                pending = 0;
            }
    };
    events.action = [this](std::uint32_t serverId, const std::string& action) {
        // 0 in shown_ means nothing is on the screen, so an id of 0 would match the empty slots.
        if (serverId == 0 || action != "default") return;
        for (int slot = 0; slot < options_.slotCount; ++slot)
            if (shown_[static_cast<std::size_t>(slot)] == serverId) {
                // opened_ is what SendScheduledNow returns, and closed_ ends its wait.
                opened_ = true;
                closed_ = true;
                if (handler_) {
                    // The posted call holds its own copies, so it needs nothing from the service
                    // when it runs, and a handler that calls Send or Cancel does not do so in the
                    // middle of this loop.
                    ReceivedHandler handler = handler_;
                    std::string data = DataOf(slot);
                    MainThread::Post([handler, slot, data] { handler(slot, data); });
                }
                return;
            }
        // Another program's notification (or one of ours already gone): not ours to answer.
        Log::Debug("Notifications: a click on the server's notification " + std::to_string(serverId) +
                   ", which is none of ours, is ignored");
    };
    events.closed = [this](std::uint32_t serverId) {
        for (std::uint32_t& server : shown_)
            if (server != 0 && server == serverId) {
                // Forgotten, so that the next Show of this slot asks for a new notification
                // instead of replacing one that is gone.
                server = 0;
                closed_ = true;
            }
    };
    bus_->Poll(timeoutMs, events);
}

// Leaves the schedule alone: the callers move a repeating entry on or remove a one-off.
void DesktopNotificationService::Show(const LocalNotification& n) {
    if (!bus_ || !IsSlot(n.id)) return;
    // Kept apart from the schedule because a one-off entry is erased once shown, while the click
    // on it comes later.
    lastShown_[n.id] = n.data;
    // The id of the slot's notification still on the screen, which the server then replaces in
    // place; 0 asks for a new one.
    const std::uint32_t replaces = shown_[static_cast<std::size_t>(n.id)];
    // The game's name is the sender; the channel stays as the notification's kind (a hint).
    // The phone's icon resource is the installed icon of the desktop entry where there is one.
    const std::string icon = options_.desktopIcon.empty() ? n.smallIcon : options_.desktopIcon;
    const std::string& sender = options_.appName.empty() ? n.channel : options_.appName;
    pendingSerials_[n.id] = bus_->Notify(sender, replaces, icon, n.title, n.text,
                                         {{"category", n.channel}, {"desktop-entry", options_.desktopEntry}});
}

void DesktopNotificationService::HandOff() {
    // What is due now is shown before the game goes.
    Update();
    if (!options_.timers || options_.wakeCommand.empty() || schedule_.empty()) return;
    const DateTime now = DateTime::UtcNow();
    for (const LocalNotification& n : schedule_) {
        // A timer in the past would never run: what the bus could not show runs a little later.
        const DateTime at = std::max(n.fireTimeUtc, now + TimeSpan::FromSeconds(5));
        std::vector<std::string> command = options_.wakeCommand;
        // The slot number goes last, after the configured command, and tells the woken program
        // which reminder to show.
        command.push_back(std::to_string(n.id));
        // Without a working service manager the remaining slots would fail too, so the loop ends
        // here. A slot is marked after its timer has started, which keeps the marks to timers that
        // exist.
        if (!options_.timers->Start(n.id, at, n.repeatSeconds, command)) break;  // said once; the file keeps the rest
        handedOff_.insert(n.id);
    }
    // Writes the marks too; the next start of the game finds the timers to stop through them.
    Save();
}

// The entries stay in the schedule, and Update fires them from here on. The marks are cleared even
// without a timer object, and saved so the file agrees.
void DesktopNotificationService::StopHandedOff() {
    if (handedOff_.empty()) return;
    if (options_.timers)
        for (int id : handedOff_) options_.timers->Stop(id);
    handedOff_.clear();
    Save();
}

// Shows one scheduled reminder and waits up to waitSeconds for an answer. True means it was
// clicked; closing it, running out of time or losing the bus gives false.
bool DesktopNotificationService::SendScheduledNow(int id, int waitSeconds) {
    if (!IsSlot(id)) {
        Log::Warning("Notifications: --send-notification " + std::to_string(id) + " is no slot; nothing is shown");
        return false;
    }
    auto it = std::find_if(schedule_.begin(), schedule_.end(), [&](const LocalNotification& e) { return e.id == id; });
    FAIL_IF_V(it == schedule_.end(), false, Info,
              "Notifications: notification " + std::to_string(id) + " is no longer scheduled; nothing is shown");
    // A copy, since the entry is changed or erased below before Show needs it.
    const LocalNotification shown = *it;
    // A repeating entry's timer repeats on its own; the schedule follows it for the next start.
    if (auto next = NextAfter(shown, DateTime::UtcNow())) {
        it->fireTimeUtc = *next;
    } else {
        handedOff_.erase(id);
        schedule_.erase(it);
    }
    // Saved before the wait, so that a game started meanwhile does not read this reminder as still
    // due.
    Save();
    if (!bus_) return false;
    // Reset before showing, because a value left from an earlier notification would end the wait
    // at once.
    opened_ = closed_ = false;
    Show(shown);
    // The steady clock keeps the limit right when the system time is changed. The loop polls in
    // slices of 200 ms, so it notices the limit soon after it passes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    while (!closed_ && bus_ && bus_->Connected() && std::chrono::steady_clock::now() < until) PollBus(200);
    return opened_;
}

// --- the schedule file -----------------------------------------------------------------------

void DesktopNotificationService::Load() {
    std::error_code ec;
    // A missing file is an ordinary first start, so nothing is logged.
    if (!std::filesystem::exists(options_.scheduleFile, ec)) return;
    std::string text, error;
    json root;
    if (ReadTextFile(options_.scheduleFile.string(), kMaxScheduleBytes, text, error)) {
        // With exceptions off, broken JSON comes back as a discarded value, which the next test
        // turns into an error.
        root = json::parse(text, nullptr, false);
        if (root.is_discarded() || !root.is_object() || !root.contains("entries") || !root["entries"].is_array())
            error = "it is not the game's schedule";
    }
    if (!error.empty()) {
        // Moved aside because the next Save would otherwise write over it.
        const auto aside = DataFolder::AsideName(options_.scheduleFile.string() + ".unreadable-", ".json");
        std::filesystem::rename(options_.scheduleFile, aside, ec);
        Log::Warning("Notifications: the schedule " + Log::Quote(options_.scheduleFile.string()) + " cannot be read (" +
                     error + "); it is kept as " + Log::Quote(aside.string()) + " and the game starts without one");
        return;
    }
    for (const json& e : root["entries"]) {
        // A missing or non-text field gives an empty string. The length is cut again here, as the
        // file may hold texts that did not pass through Send.
        auto text = [&](const char* key) {
            auto it = e.find(key);
            std::string value = it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
            CutUtf8(value, kMaxText);
            return value;
        };
        // The order of the tests matters: `e` is const, and indexing a const object with a key it
        // lacks is undefined, so contains() has to come first.
        if (!e.is_object() || !e.contains("slot") || !e["slot"].is_number_integer() || !e.contains("fireUtc") ||
            !e["fireUtc"].is_number_integer()) {
            Log::Warning("Notifications: an entry of the schedule without a slot or a time is dropped");
            continue;
        }
        // Read as 64 bits and checked before narrowing: 4294967296 cast straight to int would turn
        // into slot 0. The check also keeps the slot a valid index into shown_.
        const std::int64_t slot = e["slot"].get<std::int64_t>();
        if (slot < 0 || slot >= options_.slotCount) {
            Log::Warning("Notifications: an entry of the schedule for slot " + std::to_string(slot) +
                         ", which is no slot, is dropped");
            continue;
        }
        LocalNotification n;
        n.id = static_cast<int>(slot);
        // Ten thousand years either way is no reminder.
        const std::int64_t fire = e["fireUtc"].get<std::int64_t>();
        // The limits are 0001-01-01 00:00:00, where FromUnix gives 0 ticks, and 9999-12-31
        // 23:59:59.
        if (fire < -62135596800LL || fire > 253402300799LL) {
            Log::Warning("Notifications: the schedule's time for slot " + std::to_string(slot) +
                         " is out of range; dropped");
            continue;
        }
        n.fireTimeUtc = FromUnix(fire);
        if (auto r = e.find("repeat"); r != e.end() && r->is_number_integer()) {
            const std::int64_t repeat = r->get<std::int64_t>();
            n.repeatSeconds = repeat >= kMinRepeatSeconds && repeat <= kMaxRepeatSeconds ? repeat : 0;
        }
        n.channel = text("channel");
        n.title = text("title");
        n.text = text("text");
        n.smallIcon = text("icon");
        n.data = text("data");
        // When the file names a slot twice, the later entry wins.
        std::erase_if(schedule_, [&](const LocalNotification& x) { return x.id == n.id; });
        schedule_.push_back(n);
        if (auto h = e.find("handedOff"); h != e.end() && h->is_boolean() && h->get<bool>()) handedOff_.insert(n.id);
    }
}

void DesktopNotificationService::Save() const {
    json entries = json::array();
    for (const LocalNotification& n : schedule_)
        entries.push_back({{"slot", n.id},
                           {"fireUtc", ToUnix(n.fireTimeUtc)},
                           {"repeat", n.repeatSeconds},
                           {"channel", n.channel},
                           {"title", n.title},
                           {"text", n.text},
                           {"icon", n.smallIcon},
                           {"data", n.data},
                           {"handedOff", handedOff_.count(n.id) > 0}});
    const json root = {{"entries", entries}};
    // A full disk must not swap the reminders for an empty file: the old one stays until the new
    // one is wholly on the disk.
    std::string error;
    // The replace handler writes invalid UTF-8 as the replacement character, where the default
    // would throw. After a failed write the schedule in memory stands, and the next change tries
    // to save it again.
    if (!WriteWholeFile(options_.scheduleFile, root.dump(2, ' ', false, json::error_handler_t::replace) + "\n", error))
        Log::Warning("Notifications: the schedule is not saved: " + error);
}

}  // namespace engine
