/*
 * Bridges SDL game controllers to the game's input queue and sends rumble back to them. The
 * constructor starts SDL's controller layer, loads mapping files and opens the pads already
 * plugged in; HandleSdlEvent then follows arrivals, removals, buttons and sticks. Open pads are
 * held in open_ and known everywhere by SDL's instance id, which is also the pad number in queued
 * events and in Rumble. Pads are opened and closed even while there is no InputSystem; only the
 * queued events are dropped.
 */
#include "engine/input/Gamepads.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace engine {

// Button and axis numbers are cast straight between SDL's enums and the game's, so the two must
// agree in value and in count.
static_assert(static_cast<int>(PadButton::A) == SDL_CONTROLLER_BUTTON_A &&
              static_cast<int>(PadButton::Start) == SDL_CONTROLLER_BUTTON_START &&
              static_cast<int>(PadButton::DPadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT &&
              kPadButtons == SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1);
static_assert(static_cast<int>(PadAxis::RightY) == SDL_CONTROLLER_AXIS_RIGHTY &&
              static_cast<int>(PadAxis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT &&
              kPadAxes == SDL_CONTROLLER_AXIS_MAX);

namespace {

// Stands in when no engine runs or none provides a PadRumble, so Current can return a reference in
// every case.
class NoRumble : public PadRumble {
public:
    bool Rumble(int, float, float, int) override { return false; }
};

// Clamped before the cast, since a float outside the range of Uint16 has no defined conversion. A
// share of 0.5 gives 32767.
Uint16 Motor(float share) {
    return static_cast<Uint16>(std::clamp(share, 0.0f, 1.0f) * 65535.0f);
}

float AxisValue(SDL_GameControllerAxis axis, Sint16 value) {
    // SDL's range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it back.
    const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    // SDL counts a stick's y downward; the game counts upward, as on the screen.
    return axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY ? -v : v;
}

std::string GuidText(SDL_JoystickGUID guid) {
    // A GUID prints as 32 hex digits and a terminator, so the buffer has room to spare.
    char text[64] = {};
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    return text;
}

}  // namespace

PadRumble& PadRumble::Current() {
    static NoRumble none;
    const Engine* engine = Engine::CurrentOrNull();
    PadRumble* provided = engine ? engine->Get<PadRumble>() : nullptr;
    return provided ? *provided : none;
}

bool SdlPadRumble::Rumble(int pad, float low, float high, int milliseconds) {
    SDL_GameController* c = SDL_GameControllerFromInstanceID(pad);
    // The lookup finds only pads that are open. A duration of zero or less is refused here because
    // the cast to unsigned would turn -1 into weeks of rumble.
    if (!c || milliseconds <= 0) return false;
    return SDL_GameControllerRumble(c, Motor(low), Motor(high), static_cast<Uint32>(milliseconds)) == 0;
}

SdlGamepads::SdlGamepads(const std::vector<std::filesystem::path>& mappingFiles) {
    // A failed start leaves before ok_ is set, so HandleSdlEvent ignores events and the destructor
    // does not shut down a layer that never started.
    FAIL_IF(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0, Warning,
            std::string("Gamepads: SDL's game-controller layer did not start (") + SDL_GetError() +
                "); the game plays without them");
    ok_ = true;
    if (const char* env = SDL_getenv("SDL_GAMECONTROLLERCONFIG"); env && *env)
        Log::Info("Gamepads: SDL_GAMECONTROLLERCONFIG adds mappings");
    for (const std::filesystem::path& file : mappingFiles) {
        std::error_code ec;
        // The error_code form makes a missing file a quiet skip instead of an exception.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        const int added = SDL_GameControllerAddMappingsFromFile(file.string().c_str());
        if (added < 0) {
            Log::Warning("Gamepads: the mappings in " + Log::Quote(file.string()) + " cannot be read (" +
                         SDL_GetError() + ")");
            continue;
        }
        mappingsAdded_ += added;
        Log::Info("Gamepads: " + std::to_string(added) + " mappings from " + Log::Quote(file.string()));
    }
    // Comes after the mapping files, because SDL_IsGameController accepts only joysticks that have
    // a mapping by then.
    OpenPresent();
}

// A joystick that a mapping file made a pad after SDL started is announced by no event, so
// every pad plugged in now is opened here; the arrivals SDL reports for them later are known.
void SdlGamepads::OpenPresent() {
    InputSystem* input = InputSystem::CurrentOrNull();
    const double now = input ? Engine::Current().GetClock().realtime : 0.0;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) Open(i, input, now);
}

SdlGamepads::~SdlGamepads() {
    // Pads are closed while the controller layer is still up, and that layer is released only if
    // the constructor started it.
    for (SDL_GameController* c : open_) SDL_GameControllerClose(c);
    open_.clear();
    if (ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::Open(int index, InputSystem* input, double time) {
    // SDL may announce a pad twice (at start, and when a new mapping names it).
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // Device indexes shift as pads come and go, so a pad already open is recognised by its
    // instance id.
    for (SDL_GameController* c : open_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    SDL_GameController* c = SDL_GameControllerOpen(index);
    if (!c) {
        Log::Warning(std::string("Gamepads: a pad arrived but cannot be opened (") + SDL_GetError() + ")");
        return;
    }
    open_.push_back(c);
    const char* name = SDL_GameControllerName(c);
    const int pad = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    Log::Info("Gamepads: " + Log::Quote(name ? name : "a pad") + " connected as pad " + std::to_string(pad) +
              (SDL_GameControllerHasRumble(c) ? ", with rumble" : ", without rumble"));
    if (!input) return;
    // The connect event is queued ahead of the pad's starting state, all with the same time, so a
    // reader learns of the pad before its first move or press.
    input->Queue(InputEvent::PadConnect(pad).At(time));
    // A stick already pushed or a button already held when the pad is opened sends no event.
    for (int a = 0; a < kPadAxes; ++a) {
        const SDL_GameControllerAxis axis = static_cast<SDL_GameControllerAxis>(a);
        if (const Sint16 v = SDL_GameControllerGetAxis(c, axis); v != 0)
            input->Queue(InputEvent::PadMove(pad, static_cast<PadAxis>(a), AxisValue(axis, v)).At(time));
    }
    for (int b = 0; b < kPadButtons; ++b)
        if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)))
            input->Queue(InputEvent::PadPress(pad, static_cast<PadButton>(b)).At(time));
}

void SdlGamepads::HandleSdlEvent(const SDL_Event& ev) {
    if (!ok_) return;
    InputSystem* input = InputSystem::CurrentOrNull();
    const double time = input ? input->SdlEventTime(ev) : 0.0;
    auto queue = [&](const InputEvent& e) {
        if (input) input->Queue(e.At(time));
    };
    switch (ev.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an arrival, which is a device index, as Open expects; for a removal and for the
            // button and axis events it is the instance id.
            Open(ev.cdevice.which, input, time);
            return;
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int pad = ev.cdevice.which;
            auto it = std::find_if(open_.begin(), open_.end(), [pad](SDL_GameController* c) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == pad;
            });
            // A pad that could not be opened is not in the list, so its removal queues no
            // disconnect.
            if (it == open_.end()) return;
            SDL_GameControllerClose(*it);
            open_.erase(it);
            Log::Info("Gamepads: pad " + std::to_string(pad) + " disconnected");
            queue(InputEvent::PadDisconnect(pad));
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (ev.cbutton.button >= kPadButtons) return;  // paddles and the like: not used
            const auto b = static_cast<PadButton>(ev.cbutton.button);
            queue(ev.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::PadPress(ev.cbutton.which, b)
                                                      : InputEvent::PadRelease(ev.cbutton.which, b));
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // Checked before the cast, so PadAxis never holds a number outside the game's range.
            if (ev.caxis.axis >= kPadAxes) return;
            const auto axis = static_cast<SDL_GameControllerAxis>(ev.caxis.axis);
            queue(InputEvent::PadMove(ev.caxis.which, static_cast<PadAxis>(axis), AxisValue(axis, ev.caxis.value)));
            return;
        }
        case SDL_JOYDEVICEADDED: {
            const int index = ev.jdevice.which;
            // A joystick with a mapping is also announced as a controller and is opened by that
            // case.
            if (SDL_IsGameController(index)) return;
            const std::string guid = GuidText(SDL_JoystickGetDeviceGUID(index));
            // The insert succeeds once per GUID, so replugging the same model, or plugging in a
            // second one, does not repeat the warning.
            if (!unmappedNamed_.insert(guid).second) return;
            const char* name = SDL_JoystickNameForIndex(index);
            Log::Warning("Gamepads: " + Log::Quote(name ? name : "a joystick") + " (" + guid +
                         ") has no game-controller mapping and is not used; a line for it in gamecontrollerdb.txt "
                         "in the data folder, or in SDL_GAMECONTROLLERCONFIG, makes it a pad");
            return;
        }
        default:
            return;
    }
}

}  // namespace engine
