#pragma once
// The sound device: opened once when the system is made (on a worker, so a start does not wait
// on the sound server; the first use of the device waits for it), closed when it goes. It places the
// listener on the main camera (the object tagged "MainCamera") every frame and moves spatial
// sources with their objects.
//
// Without a device (a headless run, or none could be opened) it says so once in the log and
// the game runs on silently: sources keep their state on their own clocks, nothing crashes.
#include <cstdint>
#include <future>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

namespace engine {

class AudioClip;
class AudioSource;
class GameObject;

struct AudioSettings {
    bool headless = false;   // headless runs never touch a device
    std::string deviceName;  // empty: the system's default output
};

class AudioSystem : public EngineSystem {
public:
    // Opens the device and joins the current engine's frame, if there is an engine.
    explicit AudioSystem(AudioSettings settings = {});
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The system of this process, or null: there is at most one at a time.
    static AudioSystem* Current();

    // Both wait for the device's opening to end, the first time.
    bool HasDevice() { return Device() != nullptr; }
    // Name of the opened output, empty without a device.
    const std::string& OutputName() {
        Device();
        return outputName_;
    }

    SystemOrder Order() const override { return SystemOrder::Audio; }
    void EndFrame() override;
    // A game in the background is silent: no focus or a hidden window mutes the output.
    void ApplicationPaused(bool paused) override;
    void ApplicationFocused(bool focused) override;
    bool Muted() const { return paused_ || !focused_; }

    // --- used by clips and sources ---
    // The device buffer of a clip, made on first use; 0 without a device or for an empty clip.
    unsigned BufferFor(const AudioClip& clip);
    void ReleaseBuffer(const AudioClip& clip);
    // A device source for `owner`; 0 without a device or when the device refuses one.
    unsigned CreateSource(AudioSource& owner);
    void DestroySource(AudioSource& owner);
    // Logs the device's pending error, if any, naming what was being done. True if all is well.
    bool CheckError(const char* what);
    // A spatial source at its object; any other at the listener itself.
    void PlaceSource(AudioSource& source);
    // Every device source takes its volume again (a mix's volume changed).
    void PushVolumes();

private:
    // What the worker opened: a device and its mixing context, or what went wrong.
    struct Opened {
        void* device = nullptr;   // ALCdevice
        void* context = nullptr;  // ALCcontext
        std::string outputName;
        bool refusedContext = false;
    };
    static Opened OpenDevice(const std::string& deviceName);
    // The device once its opening has ended (waited for here, the first time); null without one.
    void* Device();
    void Open();
    void Close();
    void PlaceListener();
    void ApplyMute();
    bool paused_ = false;
    bool focused_ = true;

    AudioSettings settings_;
    std::future<Opened> opening_;  // the device being opened, until the first use takes it
    void* device_ = nullptr;       // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    std::string outputName_;
    std::uint64_t session_ = 0;  // changes with every opened device, so stale buffer ids are never reused
    std::unordered_map<unsigned, const AudioClip*> buffers_;
    std::vector<AudioSource*> sources_;  // sources holding a device source
    Handle<GameObject> camera_;
    int errorsLogged_ = 0;
    Engine* engine_ = nullptr;  // the engine it joined, if one ran when it was made
};

}  // namespace engine
