// Local notifications: the controller over the scripted service, the desktop service's own
// schedule (kept across a restart, re-armed without a burst, handed to the user's timers when
// the game closes), the systemd timers' argument lists, and the notification server protocol
// against a private session bus with a small server of the test's own.
#include <dbus/dbus.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "engine/services/DesktopNotifications.h"
#include "engine/services/LocalNotifications.h"
#include "engine/storage/DataFolder.h"
#include "game/rewards/LocalNotificationController.h"
#include "game/util/Global.h"
#include "tests/harness/Harness.h"

extern char** environ;

namespace {

using namespace engine;
using game::ELocalNotification;
using game::Global;
using game::LocalNotificationController;

const DateTime kNow = DateTime::FromParts(2026, 12, 24, 10, 0, 0);

// --- the controller over the scripted service ------------------------------------------------

class NotificationControllerTest : public harness::EngineTest {
protected:
    // The scripted service goes in before Start() adds the controller, so the controller finds it
    // on its first frame.
    NotificationControllerTest() {
        notes = std::make_shared<ScriptedNotificationService>();
        engine.Provide<NotificationService>(notes);
    }
    // One frame passes before the controller is returned, so what it does at startup (registering
    // the channel, reading the launch id) has happened when a test looks.
    LocalNotificationController& Start() {
        auto& c = Make("Notes").AddComponent<LocalNotificationController>();
        Frames(1);
        return c;
    }

    // Members are set up before the constructor's body runs, so the clock already reads kNow
    // there. The exact comparisons with DateTime::UtcNow() in these tests hold only while the
    // clock stands still.
    const ScopedWallClock clock{kNow};
    std::shared_ptr<ScriptedNotificationService> notes;
};

// The schedule is keyed by the slot's number: DailyQuest24 lands under 7 and DailyQuest12 under 6.
// The enumerator's name travels along as the entry's data.
TEST_F(NotificationControllerTest, ItRegistersTheMainChannelAndSchedulesBySlot) {
    LocalNotificationController& c = Start();
    EXPECT_EQ(c.GetGameObject().name, "LocalNotificationController");
    ASSERT_EQ(notes->channels.size(), 1u);
    EXPECT_EQ(notes->channels[0].id, "Main");
    EXPECT_EQ(notes->channels[0].name, "Android Channel");
    EXPECT_EQ(notes->channels[0].importance, 3);
    EXPECT_EQ(notes->channels[0].description, "Generic notifications");

    c.SendAndroidNotification(ELocalNotification::DailyQuest24, 3600, "Daily Rewards", "Your daily Rewards is waiting",
                              86400);
    // An assertion rather than an expectation, because operator[] on the next line would quietly
    // insert an empty entry if slot 7 were missing.
    ASSERT_EQ(notes->scheduled.count(7), 1u);
    const LocalNotification& n = notes->scheduled[7];
    EXPECT_EQ(n.channel, "Main");
    // The delay is given in seconds from now: 3600 becomes a fire time one hour ahead.
    EXPECT_EQ(n.fireTimeUtc, DateTime::UtcNow() + TimeSpan::FromHours(1));
    EXPECT_EQ(n.repeatSeconds, 86400);
    EXPECT_EQ(n.data, "DailyQuest24");
    EXPECT_EQ(n.smallIcon, "iconpush");

    // The same slot twice: the second replaces the first; a past delay is passed on as it is.
    c.SendAndroidNotification(ELocalNotification::DailyQuest12, 100, "a", "first", 0);
    c.SendAndroidNotification(ELocalNotification::DailyQuest12, -60, "b", "second", 0);
    EXPECT_EQ(notes->scheduled[6].text, "second");
    EXPECT_EQ(notes->scheduled[6].fireTimeUtc, DateTime::UtcNow() - TimeSpan::FromSeconds(60));
    EXPECT_EQ(notes->scheduled[6].repeatSeconds, 0);

    c.CancelNotification(ELocalNotification::DailyQuest12);
    EXPECT_EQ(notes->scheduled.count(6), 0u);
    c.CancelAll();
    EXPECT_TRUE(notes->scheduled.empty());
}

TEST_F(NotificationControllerTest, ALaunchOrAClickFromANotificationRecordsItsSlotAndRefusesOthers) {
    // One round: the slot the game was launched from (nullopt for a plain start), the id clicked
    // while it runs, the expected m_PushRewardID after each of the two, and a log line the click
    // must leave. 0 in the global stands for no slot recorded.
    struct Case {
        std::optional<int> launch;
        int opened;
        int pushAfterLaunch, pushAfterClick;
        const char* line;
    } cases[] = {
        {6, 7, 6, 7, "From Running App Push Click 7"},
        {9, 12, 0, 0, "which is no slot"},  // neither a launch nor a click of no slot counts
        {std::nullopt, -1, 0, 0, "which is no slot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        // The global outlives a round, so without this reset the 7 left by the first case would
        // make the second one fail.
        Global::m_PushRewardID = 0;
        // A fresh service per round, with its launch id set before Start(), since the controller
        // looks at the launch during its startup.
        notes = std::make_shared<ScriptedNotificationService>();
        notes->launchId = c.launch;
        engine.Provide<NotificationService>(notes);
        Start();
        EXPECT_EQ(Global::m_PushRewardID, c.pushAfterLaunch);
        if (c.launch && c.pushAfterLaunch) {
            EXPECT_TRUE(log.Contains("From Clear App Run " + std::to_string(*c.launch)));
        }
        // The click is checked after a frame has run, which gives the controller the chance to
        // take it in.
        notes->Open(c.opened, "");
        Frames(1);
        EXPECT_EQ(Global::m_PushRewardID, c.pushAfterClick);
        EXPECT_TRUE(log.Contains(c.line));
    }
}

// --- the desktop service's schedule ----------------------------------------------------------

// Remembers what the service manager was asked; fails when told to.
class RecordingTimers : public ServiceManagerTimers {
public:
    // The request is recorded even when it is refused, so a test can count how many slots were
    // tried before the hand-off gave up.
    bool Start(int slot, DateTime at, std::int64_t repeat, const std::vector<std::string>& command) override {
        started.push_back({slot, at, repeat, command});
        return works;
    }
    void Stop(int slot) override { stopped.push_back(slot); }

    struct Started {
        int slot;
        DateTime at;
        std::int64_t repeat;
        std::vector<std::string> command;
    };
    bool works = true;
    std::vector<Started> started;
    std::vector<int> stopped;
};

// Builds both the entries sent and the entries expected back, so a comparison covers the whole
// entry. The data follows the id: 7 gives DailyQuest24, any other id DailyQuest12.
LocalNotification Reminder(int id, DateTime at, std::int64_t repeat,
                           std::string text = "Your daily Rewards is waiting") {
    LocalNotification n;
    n.id = id;
    n.channel = "Main";
    n.title = "Daily Rewards";
    n.text = std::move(text);
    n.smallIcon = "iconpush";
    n.fireTimeUtc = at;
    n.repeatSeconds = repeat;
    n.data = id == 7 ? "DailyQuest24" : "DailyQuest12";
    return n;
}

class DesktopScheduleTest : public harness::EngineTest {
protected:
    // The bus is off unless asked for, so a due entry has nowhere to be shown and stays in the
    // schedule. All services of a test share one recorder, so its lists run on across restarts.
    // The wake command lacks the slot number; the hand-off appends it.
    DesktopNotificationOptions Options(bool bus = false) {
        DesktopNotificationOptions o;
        o.useBus = bus;
        o.timers = timers;
        o.wakeCommand = {"/opt/curlshot/bin/curlshot", "--data-dir=/home/p/.local/share/curlshot",
                         "--send-notification"};
        return o;
    }
    std::filesystem::path File() const { return DataFolder::Path() / DesktopNotificationService::kScheduleFileName; }

    const ScopedWallClock clock{kNow};
    std::shared_ptr<RecordingTimers> timers = std::make_shared<RecordingTimers>();
};

// Leaving the inner block destroys the first service, and the second one has only the data folder
// to read from. Slot 6 was sent twice and comes back once, with the text and time of the second
// send.
TEST_F(DesktopScheduleTest, TheScheduleOutlivesARestartAndASlotIsReplacedNotAdded) {
    const DateTime now = DateTime::UtcNow();
    {
        DesktopNotificationService service(Options());
        service.Send(Reminder(6, now + TimeSpan::FromHours(9), 0, "first"));
        service.Send(Reminder(6, now + TimeSpan::FromHours(8), 0, "second"));
        service.Send(Reminder(7, now + TimeSpan::FromHours(21), 86400));
        service.Send(Reminder(8, now, 0));  // no slot
        EXPECT_TRUE(log.Contains("id 8 is no slot"));
    }
    DesktopNotificationService again(Options());
    ASSERT_EQ(again.Schedule().size(), 2u);
    EXPECT_EQ(again.Schedule()[0], Reminder(6, now + TimeSpan::FromHours(8), 0, "second"));
    EXPECT_EQ(again.Schedule()[1], Reminder(7, now + TimeSpan::FromHours(21), 86400));
    again.Cancel(7);
    // A temporary service reads the file afresh, so this counts what Cancel left on the disk and
    // not what `again` holds in memory.
    EXPECT_EQ(DesktopNotificationService(Options()).Schedule().size(), 1u);
    again.CancelAll();
    EXPECT_TRUE(DesktopNotificationService(Options()).Schedule().empty());
}

// A full disk while the schedule is saved: the reminders already on the disk stay, and the
// log says once that the new schedule was not saved. (A limit on the size of the files the
// process writes stands in for the full disk; it fails the same writes.)
TEST_F(DesktopScheduleTest, ASaveThatFindsNoRoomKeepsTheScheduleOnTheDisk) {
    const DateTime now = DateTime::UtcNow();
    {
        DesktopNotificationService service(Options());
        service.Send(Reminder(6, now + TimeSpan::FromHours(9), 0, "kept"));
    }
    const std::string before = [&] {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Without this, an empty file before and an empty file after would compare equal and the test
    // would prove nothing.
    ASSERT_FALSE(before.empty());
    // A forked child inherits a copy of any buffered stdio output and could write it a second
    // time, so the buffers are emptied first.
    std::fflush(nullptr);
    // The size limit and the ignored signal belong to a child process, so they end with it. The
    // hard limit is lowered too, which an ordinary process could not raise again for the tests
    // that follow.
    const pid_t child = fork();
    if (child == 0) {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error that the service can report.
        signal(SIGXFSZ, SIG_IGN);
        // 64 bytes is less than one entry with its title and text, so a save can get some bytes
        // out before it fails. A half-written file must therefore not take the place of the good
        // one.
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        LogCapture lines;
        DesktopNotificationService service(Options());
        service.Send(Reminder(7, now + TimeSpan::FromHours(21), 86400, "lost with the disk"));
        // The exit status carries the verdict, since an expectation that failed here would be lost
        // with the child. _exit also skips destructors and the test framework's teardown, which
        // belong to the parent.
        _exit(lines.Count("Notifications: the schedule is not saved: cannot write") == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no valid exit status, so a normal exit is required first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(File(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    DesktopNotificationService again(Options());
    ASSERT_EQ(again.Schedule().size(), 1u);
    EXPECT_EQ(again.Schedule()[0].text, "kept");
}

// Slot 6 is handed over with its own time. Slot 7 is six hours overdue and still in the schedule,
// because nothing could show it, so its timer gets a new time instead of the old one.
TEST_F(DesktopScheduleTest, ClosingHandsEachEntryToATimerAndTheNextStartTakesThemBack) {
    const DateTime now = DateTime::UtcNow();
    {
        DesktopNotificationService service(Options());
        service.Send(Reminder(6, now + TimeSpan::FromHours(9), 0));
        service.Send(Reminder(7, now - TimeSpan::FromHours(6), 86400));  // already due: no bus to show it
        service.HandOff();
    }
    ASSERT_EQ(timers->started.size(), 2u);
    EXPECT_EQ(timers->started[0].slot, 6);
    EXPECT_EQ(timers->started[0].at, now + TimeSpan::FromHours(9));
    // The slot number is added as the last argument, which tells the woken program which entry to
    // show.
    EXPECT_EQ(timers->started[0].command,
              (std::vector<std::string>{"/opt/curlshot/bin/curlshot", "--data-dir=/home/p/.local/share/curlshot",
                                        "--send-notification", "6"}));
    EXPECT_EQ(timers->started[0].repeat, 0);
    // A time in the past would never fire: it goes a moment later, and repeats from there.
    EXPECT_EQ(timers->started[1].at, now + TimeSpan::FromSeconds(5));
    EXPECT_EQ(timers->started[1].repeat, 86400);
    // The next start fires the schedule itself, so the timers go.
    DesktopNotificationService next(Options());
    // Constructing the service is enough to stop the timers. Only slots whose Start was accepted
    // are stopped; after a refusal, as in the next test, the list stays empty.
    EXPECT_EQ(timers->stopped, (std::vector<int>{6, 7}));
    EXPECT_EQ(next.Schedule().size(), 2u);
}

// Start for slot 6 returns false, so slot 7 is not tried. Both entries remain in the file, and the
// next service loads them as if no hand-off had been attempted.
TEST_F(DesktopScheduleTest, WithoutAServiceManagerTheScheduleWaitsForTheNextStart) {
    timers->works = false;
    {
        DesktopNotificationService service(Options());
        service.Send(Reminder(6, DateTime::UtcNow() + TimeSpan::FromHours(9), 0));
        service.Send(Reminder(7, DateTime::UtcNow() + TimeSpan::FromHours(21), 86400));
        service.HandOff();
    }
    EXPECT_EQ(timers->started.size(), 1u);  // the first refusal ends the hand-off
    timers->works = true;
    DesktopNotificationService next(Options());
    EXPECT_TRUE(timers->stopped.empty());  // nothing was handed off
    EXPECT_EQ(next.Schedule().size(), 2u);
}

TEST_F(DesktopScheduleTest, AnUnreadableScheduleIsKeptAsideAndBadEntriesAreDropped) {
    // The temporary stream is closed at the end of this statement, so the text is on the disk
    // before the service below reads it.
    std::ofstream(File()) << "{ not json";
    EXPECT_TRUE(DesktopNotificationService(Options()).Schedule().empty());
    EXPECT_TRUE(log.Contains("cannot be read"));
    // The unreadable file is moved under another name rather than deleted, which leaves the usual
    // name free for the next save.
    EXPECT_FALSE(std::filesystem::exists(File()));
    // Adds one for each file name that contains "unreadable"; exactly one shows that the bad file
    // was kept, and kept once.
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(DataFolder::Path()))
        aside += e.path().filename().string().find("unreadable") != std::string::npos;
    EXPECT_EQ(aside, 1);

    // Bad entries are dropped one by one, without giving up the file: slot 12 does not exist, the
    // first slot 7 has no fire time, and the last one's time is too large. Only slot 6 is left,
    // with its too short repeat turned into none.
    std::ofstream(File()) << R"({"entries": [
        {"slot": 12, "fireUtc": 1798100000},
        {"slot": 7},
        {"slot": 6, "fireUtc": 1798100000, "repeat": 5, "title": "t"},
        {"slot": 7, "fireUtc": 99999999999999}
    ]})";
    DesktopNotificationService service(Options());
    ASSERT_EQ(service.Schedule().size(), 1u);
    EXPECT_EQ(service.Schedule()[0].id, 6);
    EXPECT_EQ(service.Schedule()[0].repeatSeconds, 0);  // a repeat of 5 s is no repeat
    EXPECT_TRUE(log.Contains("slot 12, which is no slot"));
    EXPECT_TRUE(log.Contains("out of range"));
}

// Each Start runs two commands, a stop and then a systemd-run, so two calls make four: indexes 0
// and 1 belong to slot 7, 2 and 3 to slot 6. The stop comes first because systemd-run refuses a
// unit name that is still in use.
TEST(SystemdUserTimersTest, ATimerIsAnArgumentListNamedFromTheSlotAndStartedInUtc) {
    std::vector<std::vector<std::string>> ran;
    SystemdUserTimers timers([&](const std::vector<std::string>& argv) {
        ran.push_back(argv);
        return CommandResult{true, 0, ""};
    });
    EXPECT_TRUE(timers.Start(7, DateTime::FromParts(2026, 12, 25, 1, 2, 3), 86400,
                             {"/bin/curlshot", "--send-notification", "7"}));
    EXPECT_TRUE(timers.Start(6, DateTime::FromParts(2026, 12, 24, 19, 0, 0), 0, {"/bin/curlshot", "6"}));
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[0],
              (std::vector<std::string>{"systemctl", "--user", "--quiet", "stop", "curlshot-notification-7.timer"}));
    // The time carries "UTC" because systemd would otherwise read it in the machine's local zone.
    // The "--" ends systemd-run's own options, so --send-notification reaches the game's command
    // line instead of being parsed here.
    EXPECT_EQ(ran[1],
              (std::vector<std::string>{"systemd-run", "--user", "--quiet", "--collect",
                                        "--unit=curlshot-notification-7", "--on-calendar=2026-12-25 01:02:03 UTC",
                                        "--timer-property=AccuracySec=1s", "--timer-property=OnUnitActiveSec=86400s",
                                        "--", "/bin/curlshot", "--send-notification", "7"}));
    // With a repeat of 0 the OnUnitActiveSec property is left out altogether, so the timer fires
    // once.
    EXPECT_EQ(ran[3],
              (std::vector<std::string>{"systemd-run", "--user", "--quiet", "--collect",
                                        "--unit=curlshot-notification-6", "--on-calendar=2026-12-24 19:00:00 UTC",
                                        "--timer-property=AccuracySec=1s", "--", "/bin/curlshot", "6"}));
}

TEST(SystemdUserTimersTest, NoUserManagerIsSaidOnceAndRefused) {
    LogCapture log;
    // The stop succeeds and systemd-run starts but exits with 1, so Start has to look at the exit
    // code and not just at whether the program could be run.
    SystemdUserTimers timers([](const std::vector<std::string>& argv) {
        return argv[0] == "systemd-run" ? CommandResult{true, 1, "Failed to connect to bus: No medium found"}
                                        : CommandResult{true, 0, ""};
    });
    EXPECT_FALSE(timers.Start(6, kNow, 0, {"x"}));
    EXPECT_FALSE(timers.Start(7, kNow, 86400, {"x"}));
    // Two refusals may leave at most one line in the log, so a missing user manager does not add
    // one per slot.
    EXPECT_LE(log.Count("no user service manager"), 1);
}

TEST(RunCommandTest, RunsAnArgumentListWithoutAShell) {
    // A shell would expand the star and run the second command.
    const CommandResult r = RunCommand({"sh", "-c", "test \"$0\" = '*;false'", "*;false"});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0);
    // `started` separates a program that could not be launched from one that ran and returned a
    // failure code.
    const CommandResult missing = RunCommand({"curlshot-no-such-program"});
    EXPECT_FALSE(missing.started);
}

// --- the notification server on a private bus ------------------------------------------------

// dbus-daemon --session on an address of its own, stopped with the fixture.
class PrivateBus {
public:
    // Starts the daemon with its standard output on a pipe and reads its address from there. If
    // the pipe or the spawn fails, the address stays empty, and the fixture takes that as having
    // no bus.
    PrivateBus() {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, out[1], 1);
        posix_spawn_file_actions_addclose(&files, out[0]);
        // With --nofork the spawned process is the daemon itself, so pid_ is the right one to
        // signal and wait for at the end.
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address", nullptr};
        if (posix_spawnp(&pid_, argv[0], &files, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
        // The parent's copy of the write end must go before the read loop; while it is open, a
        // daemon that died without printing would leave the read waiting forever instead of
        // reaching end of file.
        close(out[1]);
        char c;
        while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        close(out[0]);
    }
    ~PrivateBus() {
        // This guard matters: kill with -1 would signal every process the user may signal, and
        // with 0 the test's own process group.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // Collects the ended daemon, so that no zombie is left behind for each test that used a
        // bus.
        waitpid(pid_, nullptr, 0);
    }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// A notification server of the freedesktop protocol: records each Notify and
// CloseNotification and, when told, answers a notification with a click.
class FakeNotificationServer {
public:
    // One Notify call as it arrived. `replaces` is 0 for a new notification, and `id` is the
    // number the server answered with.
    struct Shown {
        std::string app, icon, summary, body;
        std::map<std::string, std::string> hints;
        std::uint32_t replaces = 0, id = 0;
        std::vector<std::string> actions;
    };

    // The thread starts only if connecting, registering and taking the name all succeed, in that
    // order, since the bus accepts no name request before registration. Without queueing, a name
    // already taken counts as failure. The connection is private because libdbus does not let a
    // user close a shared one.
    explicit FakeNotificationServer(const std::string& address) {
        DBusError err;
        dbus_error_init(&err);
        c_ = dbus_connection_open_private(address.c_str(), &err);
        if (c_ && dbus_bus_register(c_, &err) &&
            dbus_bus_request_name(c_, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) ==
                DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            thread_ = std::thread([this] { Run(); });
        dbus_error_free(&err);
    }
    // The thread uses the connection, so it is stopped and joined before the connection is closed.
    // It notices the flag after its current wait of at most about 20 ms. A private connection must
    // be closed before its last reference is dropped.
    ~FakeNotificationServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (c_) {
            dbus_connection_close(c_);
            dbus_connection_unref(c_);
        }
    }
    bool Up() const { return thread_.joinable(); }
    // Returns a copy made under the lock, so the caller can look through it while the server
    // thread goes on adding.
    std::vector<Shown> ShownSoFar() {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    std::vector<std::uint32_t> Closed() {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    // Emits ActionInvoked(id, "default") from the server's thread.
    void Click(std::uint32_t id) {
        std::lock_guard lock(mutex_);
        clicks_.push_back(id);
    }
    // Each notification shown from now on is clicked as soon as it arrives.
    void ClickEveryNotification() { clickAll_ = true; }

private:
    // Each round waits up to 20 ms for traffic, handles all messages that arrived, then sends the
    // queued clicks. The short wait bounds how late a click or the stop flag is noticed.
    void Run() {
        while (!stop_) {
            dbus_connection_read_write(c_, 20);
            while (DBusMessage* m = dbus_connection_pop_message(c_)) {
                if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) Notify(m);
                if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "CloseNotification")) {
                    dbus_uint32_t id = 0;
                    dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
                    // The lock lasts to the end of this block, so it is free again when the next
                    // message is a Notify, which takes the same non-recursive mutex.
                    std::lock_guard lock(mutex_);
                    closed_.push_back(id);
                }
                dbus_message_unref(m);
            }
            std::vector<std::uint32_t> clicks;
            {
                // The queue is swapped out under the lock and sent after it, so Click() does not
                // wait for bus traffic. Clicks go out in the order they were queued.
                std::lock_guard lock(mutex_);
                clicks.swap(clicks_);
            }
            for (std::uint32_t id : clicks) Emit(id);
        }
    }
    // Reads the arguments strictly in the protocol's order, because the iterator moves only
    // forward: application, replaced id, icon, summary, body, actions, hints. The timeout that
    // follows them is not read.
    void Notify(DBusMessage* m) {
        Shown s;
        DBusMessageIter it, sub;
        dbus_message_iter_init(m, &it);
        // Reads the string at the iterator and steps past it. The characters belong to the
        // message, so they are copied; the record outlives the message, which Run() releases.
        auto text = [&]() {
            const char* v = "";
            dbus_message_iter_get_basic(&it, &v);
            dbus_message_iter_next(&it);
            return std::string(v);
        };
        s.app = text();
        dbus_message_iter_get_basic(&it, &s.replaces);
        dbus_message_iter_next(&it);
        s.icon = text();
        s.summary = text();
        s.body = text();
        dbus_message_iter_recurse(&it, &sub);
        while (dbus_message_iter_get_arg_type(&sub) == DBUS_TYPE_STRING) {
            const char* a = "";
            dbus_message_iter_get_basic(&sub, &a);
            s.actions.push_back(a);
            dbus_message_iter_next(&sub);
        }
        dbus_message_iter_next(&it);
        dbus_message_iter_recurse(&it, &sub);
        // Hints are a dictionary of variants, so a value lies three levels down: the array, the
        // entry with its key, then the variant around the value.
        while (dbus_message_iter_get_arg_type(&sub) == DBUS_TYPE_DICT_ENTRY) {
            DBusMessageIter entry, var;
            dbus_message_iter_recurse(&sub, &entry);
            const char* key = "";
            dbus_message_iter_get_basic(&entry, &key);
            dbus_message_iter_next(&entry);
            dbus_message_iter_recurse(&entry, &var);
            // Hints of other types are skipped, so the exact comparisons of `hints` in the tests
            // speak for string hints alone.
            if (dbus_message_iter_get_arg_type(&var) == DBUS_TYPE_STRING) {
                const char* v = "";
                dbus_message_iter_get_basic(&var, &v);
                s.hints[key] = v;
            }
            dbus_message_iter_next(&sub);
        }
        // A replacement keeps its number; a new notification gets the next one, starting with 101.
        // 0 is not handed out, as it means "replaces nothing" in the protocol.
        s.id = s.replaces ? s.replaces : ++next_;
        DBusMessage* reply = dbus_message_new_method_return(m);
        dbus_message_append_args(reply, DBUS_TYPE_UINT32, &s.id, DBUS_TYPE_INVALID);
        // The reply goes out before the record is added and before any click. The bus keeps the
        // order of one sender's messages, so the client gets the id before an ActionInvoked that
        // names it.
        dbus_connection_send(c_, reply, nullptr);
        dbus_message_unref(reply);
        dbus_connection_flush(c_);
        {
            std::lock_guard lock(mutex_);
            shown_.push_back(s);
        }
        if (clickAll_) Emit(s.id);
    }
    // Called from the server's thread alone. The signal has no destination, so it is broadcast,
    // and a client has to recognise its own notifications by id. "default" is the key of the
    // action pair the service sends.
    void Emit(std::uint32_t id) {
        DBusMessage* signal =
            dbus_message_new_signal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
        const char* action = "default";
        dbus_message_append_args(signal, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &action, DBUS_TYPE_INVALID);
        dbus_connection_send(c_, signal, nullptr);
        dbus_message_unref(signal);
        dbus_connection_flush(c_);
    }

    // Belongs to the constructor until the thread starts, to the thread while it runs, and to the
    // destructor after the join.
    DBusConnection* c_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> clickAll_{false};
    // Guards the three lists below. The counter after them is touched by the server thread alone
    // and needs no lock.
    std::mutex mutex_;
    std::vector<Shown> shown_;
    std::vector<std::uint32_t> closed_;
    std::vector<std::uint32_t> clicks_;
    std::uint32_t next_ = 100;
};

// Adds a private bus and a fake server to the schedule fixture, so these tests keep the pinned
// clock and the recording timers as well.
class NotificationBusTest : public DesktopScheduleTest {
protected:
    NotificationBusTest() {
        if (bus.Address().empty()) return;
        server = std::make_unique<FakeNotificationServer>(bus.Address());
    }
    void SetUp() override {
        // A machine without dbus-daemon skips these tests instead of failing them. The skip sits
        // in SetUp because the test body is then not run; a constructor could not prevent it.
        if (!server || !server->Up()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
    }
    DesktopNotificationOptions BusOptions() {
        DesktopNotificationOptions o = Options(true);
        o.busAddress = bus.Address();
        return o;
    }
    // Pumps the service (and the main loop) until the condition holds or the time is up.
    bool Until(DesktopNotificationService& service, const std::function<bool()>& condition, int ms = 2000) {
        // Uses the steady clock because the fixture pins the wall clock, against which the time
        // would not run out.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            // One round takes in bus messages, lets the service act on what is due, then runs a
            // frame of the main loop. The condition is tested after a round, so at least one is
            // run even if it already holds.
            service.PollBus(10);
            service.Update();
            Frames(1);
            if (condition()) return true;
        }
        return false;
    }

    // Declared before the server so that it is built first and destroyed last: the server connects
    // to its address and must be gone before the daemon is stopped.
    PrivateBus bus;
    std::unique_ptr<FakeNotificationServer> server;
};

TEST_F(NotificationBusTest, ADueEntryIsShownOnceAsTheMainChannelAndARepeatIsReArmedWithoutABurst) {
    DesktopNotificationService service(BusOptions());
    ASSERT_TRUE(service.BusConnected());
    const DateTime now = DateTime::UtcNow();
    // Three days and an hour overdue, daily: one notification, next due in 23 hours.
    service.Send(Reminder(7, now - TimeSpan::FromHours(73), 86400));
    service.Send(Reminder(6, now + TimeSpan::FromHours(5), 0));
    ASSERT_TRUE(Until(service, [&] { return server->ShownSoFar().size() == 1; }));
    // Copies the element, since the returned vector is a temporary; a reference into it would
    // dangle after this line.
    const auto shown = server->ShownSoFar()[0];
    EXPECT_EQ(shown.app, "Main") << "without an application name the channel is the sender";
    EXPECT_EQ(shown.hints, (std::map<std::string, std::string>{{"category", "Main"}}));
    EXPECT_EQ(shown.summary, "Daily Rewards");
    EXPECT_EQ(shown.body, "Your daily Rewards is waiting");
    EXPECT_EQ(shown.icon, "iconpush");
    EXPECT_EQ(shown.actions, (std::vector<std::string>{"default", "Open"}));
    EXPECT_EQ(shown.replaces, 0u);
    ASSERT_EQ(service.Schedule().size(), 2u);
    // The missed times are stepped over in whole days: from 73 hours ago to 49, 25 and 1 hour ago,
    // then 23 hours ahead, the first one in the future.
    EXPECT_EQ(service.Schedule()[0].fireTimeUtc, now + TimeSpan::FromHours(23));
    // The condition cannot become true, so this simply pumps for 150 ms to give an unwanted second
    // notification time to appear.
    Until(
        service, [] { return false; }, 150);  // nothing else falls due meanwhile
    EXPECT_EQ(server->ShownSoFar().size(), 1u);
}

TEST_F(NotificationBusTest, TextsReachTheServerAsValidUtf8CutAtACharacter) {
    // libdbus ends the program on a text that is not UTF-8.
    DesktopNotificationService service(BusOptions());
    // The accented letter takes two bytes, the 1000th and 1001st. A cut between them would leave
    // half a character, so the body ends after the 999 letters before it.
    LocalNotification n = Reminder(6, DateTime::UtcNow(), 0, std::string(999, 'a') + "\u00e9 and more");
    // The bytes 0xFF and 0xFE cannot occur in UTF-8. They are dropped and the text around them is
    // kept.
    n.title = "Daily \xff\xfeRewards";
    service.Send(n);
    ASSERT_TRUE(Until(service, [&] { return server->ShownSoFar().size() == 1; }));
    EXPECT_EQ(server->ShownSoFar()[0].body, std::string(999, 'a'));
    EXPECT_EQ(server->ShownSoFar()[0].summary, "Daily Rewards");
}

TEST_F(NotificationBusTest, AClickOnItReachesTheGameAndCancellingClosesIt) {
    DesktopNotificationOptions o = BusOptions();
    o.desktopIcon = o.desktopEntry = "curlshot";
    DesktopNotificationService service(o);
    std::vector<std::pair<int, std::string>> received;
    service.SetReceivedHandler([&](int id, const std::string& data) { received.emplace_back(id, data); });
    service.Send(Reminder(7, DateTime::UtcNow(), 0));
    ASSERT_TRUE(Until(service, [&] { return server->ShownSoFar().size() == 1; }));
    const std::uint32_t id = server->ShownSoFar()[0].id;
    // An installation's icon and desktop entry stand for the phone's icon resource.
    EXPECT_EQ(server->ShownSoFar()[0].icon, "curlshot");
    EXPECT_EQ(server->ShownSoFar()[0].hints.at("desktop-entry"), "curlshot");
    // Sent before the real click, and the order is kept, so the foreign id has already been seen
    // when the handler first fires. A single received entry thus shows that it was ignored.
    server->Click(id + 50);  // another program's notification
    server->Click(id);
    ASSERT_TRUE(Until(service, [&] { return !received.empty(); }));
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{7, "DailyQuest24"}}));
    // Shown again, it replaces itself; cancelling takes it off the screen.
    service.Send(Reminder(7, DateTime::UtcNow(), 0));
    ASSERT_TRUE(Until(service, [&] { return server->ShownSoFar().size() == 2; }));
    // The second notification names the first one's id, so the server keeps that number and it is
    // also the one closed by CancelAll below.
    EXPECT_EQ(server->ShownSoFar()[1].replaces, id);
    service.CancelAll();
    ASSERT_TRUE(Until(service, [&] { return !server->Closed().empty(); }));
    EXPECT_EQ(server->Closed()[0], id);
}

// Plays the whole cycle: the game hands both slots to timers, a sender shows them as the woken
// program would, and a new game start picks up what is left.
TEST_F(NotificationBusTest, TheSenderShowsItsEntryMovesARepeatOnAndReportsTheClick) {
    const DateTime now = DateTime::UtcNow();
    {
        DesktopNotificationService game(Options());
        game.Send(Reminder(7, now, 86400));
        game.Send(Reminder(6, now, 0));
        game.HandOff();
    }
    // Clears the two hand-off requests, so the check further down sees only what the sender itself
    // would start.
    timers->started.clear();
    server->ClickEveryNotification();
    DesktopNotificationOptions o = BusOptions();
    // By default a new service stops the timers that were handed off. A sender woken for one slot
    // must not do that, or the other slot's reminder would be lost.
    o.takeOverTimers = false;
    DesktopNotificationService sender(o);
    EXPECT_TRUE(timers->stopped.empty());  // the other slot's timer still waits
    EXPECT_TRUE(sender.SendScheduledNow(7, 5));
    EXPECT_TRUE(sender.SendScheduledNow(6, 5));
    EXPECT_EQ(server->ShownSoFar().size(), 2u);
    EXPECT_TRUE(timers->started.empty());  // the daily timer repeats by itself
    // Left: the daily one, due tomorrow, its timer taken back when the game starts.
    DesktopNotificationService game(Options());
    // The one-time slot 6 left the schedule once shown, while the daily slot 7 moved on by one
    // day. Slot 7 is also the only timer still marked as handed off, hence the single stop.
    ASSERT_EQ(game.Schedule().size(), 1u);
    EXPECT_EQ(game.Schedule()[0].fireTimeUtc, now + TimeSpan::FromDays(1));
    EXPECT_EQ(timers->stopped, (std::vector<int>{7}));
    EXPECT_FALSE(sender.SendScheduledNow(9, 1));
    EXPECT_TRUE(log.Contains("--send-notification 9 is no slot"));
}

// The entry is an hour overdue, yet Update() leaves it with its old time: a repeat moves on only
// when it has been shown, so the reminder is not lost while there is no bus.
TEST_F(DesktopScheduleTest, WithoutASessionBusItSaysSoAndKeepsTheSchedule) {
    DesktopNotificationOptions o = Options(true);
    o.busAddress = "unix:path=/nonexistent/curlshot-test-bus";
    DesktopNotificationService service(o);
    EXPECT_FALSE(service.BusConnected());
    service.Send(Reminder(7, DateTime::UtcNow() - TimeSpan::FromHours(1), 86400));
    service.Update();
    ASSERT_EQ(service.Schedule().size(), 1u);
    EXPECT_EQ(service.Schedule()[0].fireTimeUtc, DateTime::UtcNow() - TimeSpan::FromHours(1));
}

// Counterpart of the first bus test: with an application name set, it takes the channel's place as
// sender, while the category hint is unchanged.
TEST_F(NotificationBusTest, TheGamesNameIsTheSenderAndTheChannelStaysAHint) {
    DesktopNotificationOptions options = BusOptions();
    options.appName = "Curlshot";
    DesktopNotificationService service(options);
    ASSERT_TRUE(service.BusConnected());
    service.Send(Reminder(7, DateTime::UtcNow() - TimeSpan::FromSeconds(60), 0));
    ASSERT_TRUE(Until(service, [&] { return server->ShownSoFar().size() == 1; }));
    const auto shown = server->ShownSoFar()[0];
    EXPECT_EQ(shown.app, "Curlshot");
    EXPECT_EQ(shown.hints, (std::map<std::string, std::string>{{"category", "Main"}}));
}

}  // namespace
