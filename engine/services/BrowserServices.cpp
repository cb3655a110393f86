#include "engine/services/BrowserServices.h"

#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Https.h"

namespace engine {

namespace {

// A notification through the browser, if the player allowed them (asked at the page's first
// click: a browser only asks in answer to one). A click on it brings the page forward and tells
// the game.
EM_JS(void, ShowBrowserNotification, (int id, const char* title, const char* text), {
    if (typeof Notification === "undefined" || Notification.permission !== "granted") return;
    var note = new Notification(UTF8ToString(title), {body: UTF8ToString(text), tag: "curlshot-" + id});
    note.onclick = function() {
        window.focus();
        _curlshot_notification_clicked(id);
        note.close();
    };
});

// The browser asks the player about notifications only in answer to a click: the page asks at
// the next one once the game has a reminder to show.
EM_JS(void, WantNotifications, (), {
    if (typeof Notification !== "undefined" && Notification.permission === "default") Module.curlshotAskNotifications = true;
});

// The Web Share API with the picture where the browser has it, else a download of the picture.
EM_JS(void, SharePicture, (const char* name, const std::uint8_t* bytes, int size), {
    var data = HEAPU8.slice(bytes, bytes + size);
    var fileName = UTF8ToString(name);
    var blob = new Blob([data], {type: "image/png"});
    var download = function() {
        var link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = fileName;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
    };
    try {
        var file = new File([blob], fileName, {type: "image/png"});
        if (navigator.canShare && navigator.canShare({files: [file]})) {
            navigator.share({files: [file]}).catch(function(err) {
                if (err && err.name !== "AbortError") download();
            });
            return;
        }
    } catch (err) {
    }
    download();
});

BrowserNotificationService* g_notifications = nullptr;

}  // namespace

// --- HTTPS ---------------------------------------------------------------------------------

BrowserHttpClient::BrowserHttpClient(Engine& engine) : engine_(engine) {
    if (!engine.Get<HttpClient>()) engine.Provide<HttpClient>(this);
}

std::shared_ptr<HttpOperation> BrowserHttpClient::Send(HttpRequest request) {
    auto op = std::make_shared<HttpOperation>();
    if (!std::exchange(told_, true))
        Log::Info("Https: the page sends no requests (tournament matches are played in the desktop game only)");
    op->error = "not available in the page";
    // Done on the main loop, as an answer from the network would be, never inside Send.
    engine_.Post([op] { op->Complete(); });
    (void)request;
    return op;
}

// --- notifications --------------------------------------------------------------------------

void BrowserNotificationService::Send(const LocalNotification& notification) {
    if (!std::exchange(told_, true))
        Log::Info("Notifications: the page shows reminders only while it is open");
    scheduled_[notification.id] = notification;
    WantNotifications();
}

void BrowserNotificationService::Update() {
    if (scheduled_.empty()) return;
    const DateTime now = DateTime::UtcNow();
    std::vector<int> done;
    for (auto& [id, note] : scheduled_) {
        if (now < note.fireTimeUtc) continue;
        ShowBrowserNotification(id, note.title.c_str(), note.text.c_str());
        if (note.repeatSeconds > 0) {
            // A page asleep for days shows a repeating reminder once, not once per day missed.
            while (!(now < note.fireTimeUtc)) note.fireTimeUtc = note.fireTimeUtc + TimeSpan{note.repeatSeconds * TimeSpan::kTicksPerSecond};
        } else {
            done.push_back(id);
        }
    }
    for (int id : done) scheduled_.erase(id);
}

void BrowserNotificationService::HandOff() {
    if (!scheduled_.empty())
        Log::Info("Notifications: " + std::to_string(scheduled_.size()) +
                  " reminder(s) end with the page; a page cannot be woken once closed");
}

void BrowserNotificationService::Clicked(int id) {
    const auto it = scheduled_.find(id);
    const std::string data = it != scheduled_.end() ? it->second.data : std::string();
    if (handler_) handler_(id, data);
}

// --- sharing and other apps -----------------------------------------------------------------

bool BrowserPictureOpener::Open(const std::filesystem::path& picture) {
    std::ifstream in(picture, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        Log::Warning("Share: the picture " + picture.string() + " cannot be read");
        return false;
    }
    if (bytes.empty()) {
        Log::Warning("Share: the picture " + picture.string() + " is empty");
        return false;
    }
    SharePicture(picture.filename().string().c_str(), bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

bool BrowserAppLinkOpener::Open(const std::string&) {
    // The address carries the platform's keys: never logged, here no more than on the desktop.
    if (!std::exchange(told_, true)) Log::Info("AppLink: a page cannot open another app's address");
    return false;
}

void UseBrowserServices(Engine& engine) {
    auto notifications = std::make_shared<BrowserNotificationService>();
    g_notifications = notifications.get();
    engine.Provide<NotificationService>(notifications);
    engine.Provide<PictureOpener>(std::make_shared<BrowserPictureOpener>());
    engine.Provide<AppLinkOpener>(std::make_shared<BrowserAppLinkOpener>());
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void curlshot_notification_clicked(int id) {
    if (engine::g_notifications) engine::g_notifications->Clicked(id);
}
