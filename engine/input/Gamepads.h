#pragma once
// Game controllers. SdlGamepads runs SDL's game-controller layer for a windowed game: it opens
// every pad that arrives (at start or later), closes one that leaves, and turns its buttons and
// axes into input events for the input system, which keeps their state (InputSystem.h). Pad
// names and button layouts come from SDL's built-in database, from SDL_GAMECONTROLLERCONFIG
// (read by SDL itself) and from the mapping files given, gamecontrollerdb.txt in the data
// folders.
//
// Rumble goes through PadRumble, so tests and headless runs can watch it without a device.
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class InputSystem;

class PadRumble {
public:
    virtual ~PadRumble() = default;
    // Shakes pad `pad`: `low` the heavy motor, `high` the light one, each 0 to 1, for
    // `milliseconds`. False where the pad has no motors (or is gone).
    virtual bool Rumble(int pad, float low, float high, int milliseconds) = 0;

    // The one in use: the one the running engine was given (a window's SDL pads), else one
    // that shakes nothing.
    static PadRumble& Current();
};

// Through SDL, on the pads SdlGamepads opened.
class SdlPadRumble : public PadRumble {
public:
    bool Rumble(int pad, float low, float high, int milliseconds) override;
};

// Keeps every request; answers `supported`.
class ScriptedPadRumble : public PadRumble {
public:
    struct Call {
        int pad;
        float low, high;
        int milliseconds;
    };
    std::vector<Call> calls;
    bool supported = true;
    bool Rumble(int pad, float low, float high, int milliseconds) override {
        calls.push_back({pad, low, high, milliseconds});
        return supported;
    }
};

class SdlGamepads {
public:
    // Starts SDL's game-controller layer (it needs no window), adds the mappings of those of
    // `mappingFiles` that exist (a file SDL cannot read is a log line) and opens the pads
    // plugged in; make it after the input system, which their events go to.
    explicit SdlGamepads(const std::vector<std::filesystem::path>& mappingFiles = {});
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    bool Ok() const { return ok_; }
    int OpenCount() const { return static_cast<int>(open_.size()); }
    // Mappings the files added.
    int MappingsAdded() const { return mappingsAdded_; }

    // Hand every SDL event here (the window's event listener): controller arrivals and
    // departures open and close pads, their buttons and axes go to the input system.
    void HandleSdlEvent(const SDL_Event& event);

private:
    void Open(int deviceIndex, InputSystem* input, double time);
    void OpenPresent();
    bool ok_ = false;
    int mappingsAdded_ = 0;
    std::vector<_SDL_GameController*> open_;
    std::set<std::string> unmappedNamed_;  // joysticks already named in the log as unmapped
};

}  // namespace engine
