#pragma once
// For tests that start SDL's input layers on a display without a session bus (xvfb-run): with
// DISPLAY set and no bus named, libdbus tries to start one through the X server and keeps what
// it read for the life of the process, which the leak checker reports. Naming a bus that is not
// there stops the attempt; a bus the environment names stays.
#include <stdlib.h>

namespace harness {

class NoSessionBus {
public:
    NoSessionBus() : set_(getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        if (set_) setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/curlshot-test-bus", 1);
    }
    ~NoSessionBus() {
        if (set_) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    NoSessionBus(const NoSessionBus&) = delete;
    NoSessionBus& operator=(const NoSessionBus&) = delete;

private:
    bool set_;
};

}  // namespace harness
