#pragma once
// Opening another app's own address (the tournament platform's duv://...): a dedicated opener
// that lets only that one scheme out, and hands the address to xdg-open as one argument of an
// argument list, never through a shell. Such an address can carry keys, so it is never logged;
// the log says only that an address of that scheme was handed over.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AppLinkOpener {
public:
    virtual ~AppLinkOpener() = default;
    // False (logged, without the address) for another scheme, a malformed address or a
    // handler that could not be started.
    virtual bool Open(const std::string& url) = 0;

    // The opener the running engine was given (a recorder in tests and replays), else the
    // desktop one.
    static AppLinkOpener& Current();

    // `url` is `scheme`://... and holds no space, control byte or non-ASCII byte (its pieces
    // were percent-encoded), and is at most 4096 bytes.
    static bool IsAllowed(std::string_view url, std::string_view scheme);
};

class XdgAppLinkOpener : public AppLinkOpener {
public:
    explicit XdgAppLinkOpener(std::string scheme = "duv") : scheme_(std::move(scheme)) {}
    bool Open(const std::string& url) override;

private:
    std::string scheme_;
};

// Remembers every address it was given instead of opening it.
class RecordingAppLinkOpener : public AppLinkOpener {
public:
    explicit RecordingAppLinkOpener(std::string scheme = "duv") : scheme_(std::move(scheme)) {}
    bool Open(const std::string& url) override;
    std::vector<std::string> opened;

private:
    std::string scheme_;
};

}  // namespace engine
