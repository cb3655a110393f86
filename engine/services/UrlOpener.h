#pragma once
// Opening an address in the device's default handler (the browser, the store app). The desktop
// hands it to SDL; tests provide a recorder to their engine instead.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False (logged) when the address is empty, not http(s) or the handler refused it.
    virtual bool Open(const std::string& url) = 0;

    // The opener the running engine was given (a recorder in tests and replays), else SDL's.
    static UrlOpener& Current();
    // Only web addresses leave the game: a stored or configured text must not start a program.
    static bool IsWebAddress(const std::string& url);
};

class SdlUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url) override;
};

// Remembers every address instead of opening it.
class RecordingUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url) override;
    std::vector<std::string> opened;
};

}  // namespace engine
