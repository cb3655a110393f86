#pragma once
// The services in a web page, where the desktop's (D-Bus, the user's service manager, xdg-open,
// a second launch's socket) do not exist: chosen by the page's program at start. Each says in
// the log, once, what it cannot do there; the game plays on.
#include <map>
#include <memory>

#include "engine/services/AppLinkOpener.h"
#include "engine/services/LocalNotifications.h"
#include "engine/services/ShareSheet.h"

namespace engine {

class Engine;

// Reminders while the page is open: each is shown through the browser's Notification API when
// it falls due (and the player allowed it), then scheduled again if it repeats. A closed page
// cannot be woken, so what is due later is lost with it; the next visit schedules afresh.
class BrowserNotificationService : public NotificationService {
public:
    void RegisterChannel(const NotificationChannel&) override {}
    void SetReceivedHandler(ReceivedHandler handler) override { handler_ = std::move(handler); }
    std::optional<int> LaunchNotificationId() const override { return std::nullopt; }
    void Send(const LocalNotification& notification) override;
    void Cancel(int id) override { scheduled_.erase(id); }
    void CancelAll() override { scheduled_.clear(); }
    void Update() override;
    void HandOff() override;

    // The player clicked a shown notification (from the page's script).
    void Clicked(int id);
    const std::map<int, LocalNotification>& Scheduled() const { return scheduled_; }

private:
    std::map<int, LocalNotification> scheduled_;
    ReceivedHandler handler_;
    bool told_ = false;
};

// A shared picture goes to the browser's share sheet (the Web Share API) where it has one,
// else it is downloaded as a file, with the text copied to the clipboard.
class BrowserPictureOpener : public PictureOpener {
public:
    bool Open(const std::filesystem::path& picture) override;
};

// Another app's address (the tournament platform's) cannot be opened from a page.
class BrowserAppLinkOpener : public AppLinkOpener {
public:
    bool Open(const std::string& url) override;

private:
    bool told_ = false;
};

// Gives the engine the browser's forms in place of the desktop's.
void UseBrowserServices(Engine& engine);

}  // namespace engine
